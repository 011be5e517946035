#pragma once
// Keeps a view's children in proportion to its rectangle: a template authored at one size can
// then be resized through its rectangle alone (the letter board sizes its buttons so). The
// children's scale follows at start (after the creator has resized the clone) and on apply();
// nothing runs per frame.

#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class LPScaleWithRect : public Component {
  public:
    // The rectangle the children were laid out for.
    explicit LPScaleWithRect(Vec2 designSize = {100.0f, 100.0f}) : designSize_(designSize) {}

    Vec2 designSize() const { return designSize_; }
    // Sets every child's scale to the rectangle's share of the design size.
    void apply();

  protected:
    void start() override { apply(); }

  private:
    Vec2 designSize_;
};

}  // namespace lp
