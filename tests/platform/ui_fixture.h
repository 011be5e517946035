#pragma once
// A headless runtime with one canvas, helpers to place boxes on it in canvas units (origin at
// the top-left, y down, as on the default 1080 x 1920 window) and a probe that records every
// pointer event it receives.

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace lp::testing {

class PointerProbe : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public PointerEnterHandler,
                     public PointerExitHandler {
  public:
    PointerProbe(std::vector<std::string>& log, std::string tag)
        : log_(log), tag_(std::move(tag)) {}
    void OnPointerDown(PointerEventData&) override { log_.push_back(tag_ + ".down"); }
    void OnPointerUp(PointerEventData&) override { log_.push_back(tag_ + ".up"); }
    void OnPointerClick(PointerEventData&) override { log_.push_back(tag_ + ".click"); }
    void OnBeginDrag(PointerEventData&) override { log_.push_back(tag_ + ".begin"); }
    void OnDrag(PointerEventData& d) override {
        log_.push_back(tag_ + ".drag");
        lastDrag = d;
    }
    void OnEndDrag(PointerEventData&) override { log_.push_back(tag_ + ".end"); }
    void OnPointerEnter(PointerEventData&) override { log_.push_back(tag_ + ".enter"); }
    void OnPointerExit(PointerEventData&) override { log_.push_back(tag_ + ".exit"); }
    PointerEventData lastDrag;

  private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// Only press, release and click: a plain tap target.
class TapProbe : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler {
  public:
    TapProbe(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void OnPointerDown(PointerEventData&) override { log_.push_back(tag_ + ".down"); }
    void OnPointerUp(PointerEventData&) override { log_.push_back(tag_ + ".up"); }
    void OnPointerClick(PointerEventData&) override { log_.push_back(tag_ + ".click"); }

  private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// Only the drag events: what a scroll view looks like to the event system.
class DragProbe : public Component,
                  public BeginDragHandler,
                  public DragHandler,
                  public EndDragHandler {
  public:
    DragProbe(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void OnBeginDrag(PointerEventData&) override { log_.push_back(tag_ + ".begin"); }
    void OnDrag(PointerEventData&) override { log_.push_back(tag_ + ".drag"); }
    void OnEndDrag(PointerEventData&) override { log_.push_back(tag_ + ".end"); }

  private:
    std::vector<std::string>& log_;
    std::string tag_;
};

class UiFixture {
  public:
    UiFixture() : canvas(rt.createCanvas("Canvas")) {}

    // A child of `parent` whose rectangle is centred on (cx, cy) in canvas units, with an Image.
    View& box(View& parent, std::string name, Vec2 centre, Vec2 size, bool image = true) {
        View& v = parent.createChild(std::move(name));
        placeAt(v, centre);
        v.setSize(size);
        if (image) v.addComponent<Image>();
        return v;
    }
    View& box(std::string name, Vec2 centre, Vec2 size, bool image = true) {
        return box(canvas, std::move(name), centre, size, image);
    }
    // Local position for a canvas point, whatever the parent (its world transform inverted).
    void placeAt(View& v, Vec2 canvasPoint) { v.setWorldPosition(canvasToWorldPoint(canvasPoint)); }
    static Vec3 canvasToWorldPoint(Vec2 c) {
        return {(c.x - kCanvasWidth / 2) / kCanvasUnitsPerWorldUnit,
                (kCanvasHeight / 2 - c.y) / kCanvasUnitsPerWorldUnit, kCanvasPlaneZ};
    }

    // Raw input on the default window, where one pixel is one canvas unit; each call is a frame.
    void down(Vec2 p, int id = 0) {
        rt.input().pointerDown(id, p);
        rt.step(1.0f / 60);
    }
    void move(Vec2 p, int id = 0) {
        rt.input().pointerMove(id, p);
        rt.step(1.0f / 60);
    }
    void up(Vec2 p, int id = 0) {
        rt.input().pointerUp(id, p);
        rt.step(1.0f / 60);
    }
    std::vector<std::string> take() {
        auto out = std::move(log);
        log.clear();
        return out;
    }

    Services services;
    Runtime rt{services};
    View& canvas;
    std::vector<std::string> log;
};

}  // namespace lp::testing
