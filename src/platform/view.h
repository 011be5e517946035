#pragma once
// The view tree: named nodes with a local transform and a rectangle, owning their children
// and their components. Everything a screen shows or does hangs off a View.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "platform/types.h"

namespace lp {

class Runtime;
class View;

// A weak, generational reference to a view: resolves to null once the view is destroyed.
struct ViewHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const ViewHandle&) const = default;
    explicit operator bool() const { return generation != 0; }
};

// Behaviour attached to a view. Life cycle, in this order: awake (once the subtree that
// created it exists), onEnable (whenever it becomes active and enabled), start (before its
// first frame), update (every frame, when wantsUpdate), onDisable, onDestroy.
class DrawEmitter;

class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    View& view() const { return *view_; }
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;
    // Lists what it draws, while its view is visited in drawing order (most draw nothing).
    virtual void emitDraw(DrawEmitter& /*out*/) const {}

  protected:
    Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update(float /*seconds*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Components that need a per-frame update say so once (usually in their constructor).
    void setWantsUpdate(bool value);

  private:
    friend class View;
    friend class Runtime;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableNotified_ = false;  // onEnable ran and onDisable has not
    bool destroyed_ = false;
    bool wantsUpdate_ = false;
};

class View {
  public:
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Runtime& runtime() const { return *runtime_; }
    ViewHandle handle() const { return handle_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Active flag of this view alone, and whether it and every ancestor are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool value);

    // Local transform, relative to the parent. Rotation is Euler degrees (x, y, z).
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 degrees) { localEuler_ = degrees; }

    // Rectangle in local units, placed around the local origin by the pivot (0..1).
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p) { pivot_ = p; }
    Rect localRect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);
    Vec3 worldScale() const;  // product of the local scales up the tree

    // Tree.
    View* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    View* child(std::size_t index) const;
    View* findChild(std::string_view name) const;  // direct children only
    View* findPath(std::string_view path) const;   // "a/b/c" below this view
    std::size_t siblingIndex() const;
    void setAsLastSibling();
    View& createChild(std::string name);  // a plain empty child
    // Moves this view under another parent (null: becomes a root of the current scene).
    void setParent(View* parent, bool keepWorldPosition = false);

    // Survives scene changes (moves to the roots when it is not one).
    void markPersistent();
    bool persistent() const;

    // Drawing order among roots; higher draws later (on top). Children draw in tree order.
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order; }

    // Keeps a subscription for as long as this view lives, so a handler that reaches the view's
    // components ends with them (how scene builders wire a button to its target).
    void keep(Connection connection) { connections_.add(std::move(connection)); }

    // Deferred to the end of the frame; the view stays readable until then.
    void destroy();
    bool destroyPending() const { return destroyPending_; }

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // This view first, then its descendants depth first in tree order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (const auto& ch : children_) {
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = true) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<View>>& children() const { return children_; }

  private:
    friend class Runtime;
    friend class Component;
    View(Runtime& runtime, std::string name);

    void attach(std::unique_ptr<Component> component);
    void propagateActive(bool becameActive);
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (const auto& ch : children_) ch->collect<T>(out, includeInactive);
    }

    Runtime* runtime_;
    ViewHandle handle_;
    std::string name_;
    bool active_ = true;
    bool persistent_ = false;
    bool destroyPending_ = false;
    int sortOrder_ = 0;
    Vec3 localPosition_{0.0f};
    Vec3 localScale_{1.0f};
    Vec3 localEuler_{0.0f};
    Vec2 size_{100.0f, 100.0f};
    Vec2 pivot_{0.5f, 0.5f};
    View* parent_ = nullptr;
    std::vector<std::unique_ptr<View>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Connections connections_;
};

}  // namespace lp
