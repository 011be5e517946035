/*
 * Routes key events to the topmost live KeyScope and keeps the focus on one of its Selectables.
 * Each event looks the scope up afresh and is offered to its onKey first; if that declines, Tab
 * moves the focus, a submit key presses the focused control and Escape presses the scope's cancel
 * button. Focus is stored as two handles, control and scope, and focused() checks both against the
 * current tree each time. A key press calls the click handlers directly, bypassing the pointer
 * state.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"

namespace lp {

namespace {

bool asciiEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so the bytes of other UTF-8 characters must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool inside(const View* v, const View& ancestor) {
    for (; v; v = v->parent()) {
        if (v == &ancestor) return true;
    }
    return false;
}

// The nearest scope at or above the view.
const KeyScope* scopeOf(const View* v) {
    for (; v; v = v->parent()) {
        // A disabled scope is skipped, which hands its controls to the next enabled scope above.
        if (auto* s = v->getComponent<KeyScope>(); s && s->enabled()) return s;
    }
    return nullptr;
}

bool shrunk(const View& v) {
    const Vec3 s = v.worldScale();
    // abs() keeps mirrored views, with a negative scale, from counting as shrunk.
    return std::abs(s.x) < 1e-4f || std::abs(s.y) < 1e-4f;
}

}  // namespace

bool KeyEvent::isCharacter() const {
    if (key.empty() || key == " ") return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    // The first byte gives the length of a UTF-8 character, and the key must be exactly that long.
    // "é" starts with 0xC3, giving 2, and has 2 bytes, so it passes; "Tab" starts with an ASCII
    // byte, giving 1, but has 3, so it is a named key.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return key.size() == length && (lead >= 0x80 || lead > 0x20) && lead != 0x7F;
}

bool KeyEvent::is(std::string_view name) const {
    return asciiEqual(key, name);
}

bool KeyScope::live() const {
    const View& v = view();
    return isActiveAndEnabled() && !v.destroyPending() && effectiveInteractable(v) &&
           effectiveBlocksInput(v) && !shrunk(v);
}

KeyScope* Keyboard::topScope() const {
    KeyScope* top = nullptr;
    visitDrawOrder(runtime_, [&](const DrawVisit& d) {
        // Later views are drawn on top, so the last live scope visited wins.
        if (auto* s = d.view->getComponent<KeyScope>(); s && s->live()) top = s;
    });
    return top;
}

std::vector<Selectable*> Keyboard::focusables(const KeyScope& scope) const {
    std::vector<Selectable*> out;
    const View& root = scope.view();
    visitDrawOrder(runtime_, [&](const DrawVisit& d) {
        if (!d.interactable || !d.blocksInput || d.opacity <= 0.01f) return;
        // Controls under a nested enabled scope belong to that one and are left out here.
        if (!inside(d.view, root) || scopeOf(d.view) != &scope) return;
        auto* s = d.view->getComponent<Selectable>();
        if (!s || !s->isInteractable() || shrunk(*d.view)) return;
        // The wheel's letters are driven by the game, not clicked.
        if (auto* t = dynamic_cast<Toggle*>(s); t && !t->toggleOnClick()) return;
        // Draw order thus becomes the Tab order.
        out.push_back(s);
    });
    return out;
}

Selectable* Keyboard::focused() const {
    View* v = runtime_.resolve(focus_);
    View* scopeView = runtime_.resolve(focusScope_);
    if (!v || !scopeView) return nullptr;
    KeyScope* scope = topScope();
    if (!scope || &scope->view() != scopeView) return nullptr;
    auto* s = v->getComponent<Selectable>();
    if (!s) return nullptr;
    const auto list = focusables(*scope);
    // A control that was hidden or disabled since it got the focus is no longer in the list and
    // counts as unfocused. The handles stay set until clearFocus().
    return std::find(list.begin(), list.end(), s) != list.end() ? s : nullptr;
}

void Keyboard::clearFocus() {
    if (focus_) runtime_.requestRedraw();
    focus_ = focusScope_ = {};
}

void Keyboard::moveFocus(bool backwards) {
    KeyScope* scope = topScope();
    if (!scope) return clearFocus();
    const auto list = focusables(*scope);
    if (list.empty()) return clearFocus();
    Selectable* current = focused();
    auto at = std::find(list.begin(), list.end(), current);
    std::size_t next;
    const std::size_t n = list.size();
    // Without a current control, the ring starts at either end. Adding n - 1 steps back without
    // going below zero in unsigned arithmetic: with 4 controls, index 0 goes to (0 + 3) % 4 = 3,
    // and forward from 3 gives 0.
    if (at == list.end())
        next = backwards ? n - 1 : 0;
    else
        next = (static_cast<std::size_t>(at - list.begin()) + (backwards ? n - 1 : 1)) % n;
    View& target = list[next]->view();
    focus_ = target.handle();
    focusScope_ = scope->view().handle();
    // A control in a scrolled list comes into sight.
    for (View* p = target.parent(); p; p = p->parent()) {
        if (auto* scroll = p->getComponent<ScrollView>()) {
            scroll->scrollToShow(target);
            // Only the nearest enclosing scroll view moves.
            break;
        }
    }
    runtime_.requestRedraw();
}

void Keyboard::press(View& view) {
    const ViewHandle handle = view.handle();
    std::vector<Component*> comps;
    // Copied first, since a handler may add components to the view during the loop.
    for (const auto& c : view.components()) comps.push_back(c.get());
    PointerEventData data;
    data.pointerId = -1;
    data.position = data.pressPosition = runtime_.camera().worldToScreen(view.worldPosition());
    data.pressed = handle;
    for (Component* c : comps) {
        auto* h = dynamic_cast<PointerClickHandler*>(c);
        if (!h) continue;
        // An earlier handler may have switched this one off or destroyed the view.
        if (runtime_.resolve(handle) != &view || view.destroyPending() || !c->isActiveAndEnabled())
            continue;
        h->OnPointerClick(data);
    }
}

void Keyboard::dispatch() {
    std::vector<KeyEvent> batch;
    batch.swap(queue_);
    // An event that opens a popup sends the next one in the same batch to the popup's scope.
    for (const KeyEvent& e : batch) handle(e);
    if (!batch.empty()) runtime_.requestRedraw();
}

void Keyboard::handle(const KeyEvent& e) {
    KeyScope* scope = topScope();
    if (!scope) return;
    // A popup that opened or closed takes the ring with it.
    if (focus_ && !focused()) clearFocus();
    const ViewHandle scopeHandle = scope->view().handle();
    if (scope->onKey && scope->onKey(e)) return;
    // onKey may destroy its own view and still return false; scope would then dangle, so the
    // handle is checked before cancel is read.
    if (!runtime_.resolve(scopeHandle)) return;
    // Holding Tab keeps walking the ring, while submit and Escape ignore repeats and act once per
    // press.
    if (e.is("Tab")) {
        moveFocus(e.shift);
    } else if (e.isSubmit() && !e.repeat) {
        if (Selectable* s = focused()) press(s->view());
    } else if (e.is("Escape") && !e.repeat) {
        Button* cancel = scope->cancel;
        if (cancel && cancel->isInteractable()) press(cancel->view());
    }
}

}  // namespace lp
