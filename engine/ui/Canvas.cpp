#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

namespace {
// Enabled canvases, weakly held: a scene unload may drop them without a call.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> list;
    return list;
}

bool HasCanvasAncestor(const Canvas* c) {
    for (Transform* t = c->gameObject()->transform.parent(); t; t = t->parent())
        if (auto* other = t->gameObject()->GetComponent<Canvas>(); other && other->isActiveAndEnabled()) return true;
    return false;
}
}  // namespace

void Canvas::OnEnable() {
    auto& reg = Registry();
    std::erase_if(reg, [&](const Ref<Canvas>& r) { return !r || r.get() == this; });
    reg.push_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [&](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    RootCanvases(out);
    return out;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (auto& r : Registry()) {
        Canvas* c = r.get();
        if (c && c->isActiveAndEnabled() && !HasCanvasAncestor(c)) out.push_back(c);
    }
    // A total order (ids are unique), so a plain sort, which needs no room of its own.
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->InstanceId() < b->InstanceId();
    });
}

}  // namespace engine
