/*
 * Draws the selection as a chain of two-point segments cloned from the template. The last one is
 * live: LineDrawMoved drags its end, and LineDrawClipped fixes that end and opens the next segment
 * there. Without a template no segment is created, and the other calls find nothing to change.
 */
#include "wheel/line_drawer.h"

#include "platform/drawing.h"
#include "platform/runtime.h"

namespace lp {

// ---- LPLine

void LPLine::awake() {
    _lineRenderer = view().getComponent<PolylineRenderer>();
}

PolylineRenderer* LPLine::renderer() const {
    if (!_lineRenderer) _lineRenderer = view().getComponent<PolylineRenderer>();
    return _lineRenderer;
}

void LPLine::SetAtIndex(int idx, Vec3 v) {
    PolylineRenderer* r = renderer();
    if (!r || idx < 0 || static_cast<std::size_t>(idx) >= r->positionCount()) return;
    r->setPosition(static_cast<std::size_t>(idx), {v.x, v.y, _z});
}

void LPLine::DrawLine(Vec3 f) {
    UpdateVectors({{f.x, f.y, _z}});
}

void LPLine::DrawLine(Vec3 f, Vec3 t) {
    UpdateVectors({{f.x, f.y, _z}, {t.x, t.y, _z}});
}

void LPLine::UpdateVectors(const std::vector<Vec3>& vectors) {
    if (PolylineRenderer* r = renderer()) r->setPositions(vectors);
}

void LPLine::ResetLine() {
    if (PolylineRenderer* r = renderer()) r->setPositionCount(0);
}

void LPLine::SetLineColor(Color color) {
    PolylineRenderer* r = renderer();
    if (!r) return;
    // One colour key at the end and one opaque alpha key: the colour's own alpha never shows.
    r->setColorGradient(ColorGradient({{color, 1.0f}}, {{1.0f, 0.0f}}));
}

// ---- LPLineDrawer

LPLine* LPLineDrawer::CreateLineAt(Vec3 v, Color color) {
    if (!lineTemplate) return nullptr;
    View& parent = lineParent ? *lineParent : view();
    View& segment = runtime().instantiate(*lineTemplate, &parent);
    auto* line = segment.getComponent<LPLine>();
    if (!line) line = &segment.addComponent<LPLine>();
    line->SetLineColor(color);
    // Both points start at v, so the segment has no length yet but already has the point at index
    // 1 that LineDrawMoved moves.
    line->DrawLine(v, v);
    return line;
}

void LPLineDrawer::LineDrawStarted(Vec3 v, Color color) {
    LPLine* line = CreateLineAt(v, color);
    if (!line) return;
    _currLine = line;
    _lines.push_back(line);
}

void LPLineDrawer::LineDrawMoved(Vec3 v) {
    if (_currLine) _currLine->SetAtIndex(1, v);
}

void LPLineDrawer::LineDrawClipped(Vec3 v, Color color) {
    if (!_currLine) return;
    // The old segment must be closed first, because LineDrawStarted makes the new one current.
    LineDrawMoved(v);
    LineDrawStarted(v, color);
}

void LPLineDrawer::LineDrawEnded(Vec3) {
    ResetLines();
}

int LPLineDrawer::LastLine() const {
    return _lines.empty() ? 0 : static_cast<int>(_lines.size()) - 1;
}

// The first segment stays; only ResetLines removes it. With A-B, B-C and C-finger, the last goes
// and B-C becomes live, still ending at C until the next move.
void LPLineDrawer::RemoveLast() {
    if (_lines.size() < 2) return;
    const auto last = static_cast<std::size_t>(LastLine());
    LPLine* gone = _lines[last];
    _lines.erase(_lines.begin() + static_cast<std::ptrdiff_t>(last));
    gone->view().destroy();
    _currLine = _lines[static_cast<std::size_t>(LastLine())];
}

void LPLineDrawer::ResetLines() {
    for (LPLine* line : _lines) line->view().destroy();
    // Cleared so that a later LineDrawMoved does not reach a destroyed segment.
    _currLine = nullptr;
    _lines.clear();
}

}  // namespace lp
