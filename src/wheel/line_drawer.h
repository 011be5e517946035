#pragma once
// The selection line: one two-point segment per selected letter. All segments but the last
// join consecutive letters; the last one (the live segment) runs from the last letter to the
// finger.

#include <memory>
#include <vector>

#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class PolylineRenderer;
struct Template;

// One segment: a thin wrapper over the polyline renderer on its own view. Every point it sets
// lies in the plane z = 90, where the letters project the finger.
class LPLine : public Component {
  public:
    void SetAtIndex(int idx, Vec3 v);
    void DrawLine(Vec3 f);
    void DrawLine(Vec3 f, Vec3 t);
    void UpdateVectors(const std::vector<Vec3>& vectors);
    void ResetLine();
    // The whole segment in the colour's red, green and blue, fully opaque.
    void SetLineColor(Color color);

    PolylineRenderer* renderer() const;

  protected:
    void awake() override;

  private:
    mutable PolylineRenderer* _lineRenderer = nullptr;  // on this view
    float _z = 90.0f;
};

class LPLineDrawer : public Component {
  public:
    // Scene data: the segment template (an LPLine and a polyline renderer on its root) and the
    // parent of the segments (null: this view), a view of the same wheel, which goes whole.
    std::shared_ptr<const Template> lineTemplate;
    View* lineParent = nullptr;

    void LineDrawStarted(Vec3 v, Color color);
    void LineDrawMoved(Vec3 v);
    void LineDrawClipped(Vec3 v, Color color);
    void LineDrawEnded(Vec3 v);
    void RemoveLast();
    void ResetLines();
    // Index of the last segment; 0 when there are none.
    int LastLine() const;

    const std::vector<LPLine*>& lines() const { return _lines; }
    LPLine* currentLine() const { return _currLine; }

  private:
    LPLine* CreateLineAt(Vec3 v, Color color);

    // Segments under the line parent; each leaves the list as it is destroyed (RemoveLast,
    // ResetLines).
    std::vector<LPLine*> _lines;
    LPLine* _currLine = nullptr;
};

}  // namespace lp
