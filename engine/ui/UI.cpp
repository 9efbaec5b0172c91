#include "engine/ui/UI.h"

#include <cstdint>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

namespace engine {

// Lets the pointer step drive the widgets' private press state.
struct UIInputAccess {
    static bool& Pressed(Button& b) { return b.pressed_; }
    static bool& Over(Button& b) { return b.over_; }
    static bool& Dragging(PointerHandler& h) { return h.dragging_; }
};

namespace {

struct PointerState {
    Ref<GameObject> pressed;  // object whose handlers got the press
    Vec2 lastPosition;
};
PointerState gPointer;
const int kOverlayOwner = 0;  // address used as the overlay's owner

// Active objects of every root canvas, in drawing order (parents first).
void Collect(GameObject* go, std::vector<GameObject*>& out) {
    if (!go->activeSelf()) return;
    out.push_back(go);
    for (Transform* t : go->transform.children()) Collect(t->gameObject(), out);
}

// Into `out` (cleared first); callers keep their own list between frames,
// so that a frame makes no new one.
void DrawOrder(std::vector<GameObject*>& out) {
    static std::vector<Canvas*> roots;
    Canvas::RootCanvases(roots);
    out.clear();
    for (Canvas* c : roots)
        if (c->gameObject()->activeInHierarchy()) Collect(c->gameObject(), out);
}

std::vector<GameObject*> DrawOrder() {
    std::vector<GameObject*> out;
    DrawOrder(out);
    return out;
}

template <class T>
T* Enabled(GameObject* go) {
    T* found = nullptr;
    go->ForEachComponent<T>([&](T* c) {
        if (!found && c->enabled()) found = c;
    });
    return found;
}

bool HasInputHandler(GameObject* go) {
    return Enabled<Button>(go) || Enabled<Slider>(go) || Enabled<PointerHandler>(go);
}

bool TakesPointer(GameObject* go) {
    if (HasInputHandler(go)) return true;
    bool takes = false;
    go->ForEachComponent<Graphic>([&](Graphic* g) { takes = takes || (g->enabled() && g->raycastTarget); });
    return takes;
}

// The object at or above `hit` that handles pointer input (the press target).
GameObject* HandlerFor(GameObject* hit) {
    for (GameObject* go = hit; go;) {
        if (HasInputHandler(go)) return go;
        if (go->GetComponent<Canvas>()) return nullptr;
        Transform* p = go->transform.parent();
        go = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

void PressDown(GameObject* target, Vec2 p) {
    gPointer.pressed = target;
    if (!target) return;
    if (Button* b = Enabled<Button>(target); b && b->interactable) {
        UIInputAccess::Pressed(*b) = true;
        UIInputAccess::Over(*b) = true;
        b->ApplyTint();
    }
    if (Slider* s = Enabled<Slider>(target); s && s->interactable) s->SetValueFromPointer(p);
    if (PointerHandler* h = Enabled<PointerHandler>(target)) {
        UIInputAccess::Dragging(*h) = true;
        h->onDown.Raise(p);
    }
}

void PressHeld(GameObject* target, Vec2 p, bool moved) {
    if (Button* b = Enabled<Button>(target); b && UIInputAccess::Pressed(*b)) {
        UIInputAccess::Over(*b) = HandlerFor(UI::Raycast(p)) == target;
        b->ApplyTint();
    }
    if (!moved) return;
    if (Slider* s = Enabled<Slider>(target); s && s->interactable) s->SetValueFromPointer(p);
    if (PointerHandler* h = Enabled<PointerHandler>(target); h && h->IsDragging()) h->onDrag.Raise(p);
}

void PressUp(GameObject* target, Vec2 p) {
    gPointer.pressed = nullptr;
    if (!target) return;
    const bool over = HandlerFor(UI::Raycast(p)) == target;
    if (Slider* s = Enabled<Slider>(target); s && s->interactable) s->SetValueFromPointer(p);
    if (PointerHandler* h = Enabled<PointerHandler>(target); h && h->IsDragging()) {
        UIInputAccess::Dragging(*h) = false;
        h->onUp.Raise(p);
    }
    if (Button* b = Enabled<Button>(target)) {
        const bool wasPressed = UIInputAccess::Pressed(*b);
        UIInputAccess::Pressed(*b) = false;
        UIInputAccess::Over(*b) = false;
        b->ApplyTint();
        if (wasPressed && over && b->interactable && b->isActiveAndEnabled()) b->onClick.Raise();
    }
}

Text* LabelOf(GameObject* go) {
    if (auto* t = go->GetComponent<Text>()) return t;
    return go->GetComponentInChildren<Text>();
}

// Drawn and at least partly on the canvas (panels slid off-screen count as hidden).
bool OnCanvas(const RectTransform& rt) {
    Rect r = rt.WorldRect();
    return r.width > 0 && r.height > 0 && r.xMax() > 0 && r.yMax() > 0 && r.x < Camera::canvasWidth &&
           r.y < Camera::canvasHeight;
}

nlohmann::json ColorJson(Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

// --- Setup ---

void UI::Install() {
    ResetState();
    Engine::SetInputHook(&UI::ProcessPointer);
    Renderer::RemoveOverlay(&kOverlayOwner);
    Renderer::AddOverlay(0, &UI::DrawAll, &kOverlayOwner);
}

void UI::ResetState() { gPointer = {}; }

// --- Pointer ---

GameObject* UI::Raycast(Vec2 p) {
    static std::vector<GameObject*> order;
    DrawOrder(order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* go = *it;
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt || !TakesPointer(go)) continue;
        if (rt->ContainsCanvasPoint(p)) return go;
    }
    return nullptr;
}

bool UI::IsPointOverUI(Vec2 p) { return Raycast(p) != nullptr; }

GameObject* UI::CoveringAt(GameObject* element) {
    if (!element) return nullptr;
    // The same two steps a real press takes in ProcessPointer.
    GameObject* hit = Raycast(CenterOf(element));
    if (!hit || hit == element) return nullptr;
    GameObject* target = HandlerFor(hit);
    if (target == element) return nullptr;
    return target ? target : hit;
}
bool UI::IsPointerOverUI() { return IsPointOverUI(Input::PointerPosition()); }

void UI::ProcessPointer() {
    UpdateLayouts();
    const Vec2 p = Input::PointerPosition();
    if (Input::GetPointerDown()) {
        // A press that never saw its release (object disabled meanwhile) ends here.
        if (GameObject* old = gPointer.pressed.get()) PressUp(old, p);
        PressDown(HandlerFor(Raycast(p)), p);
        gPointer.lastPosition = p;
    } else if (Input::GetPointer()) {
        if (GameObject* target = gPointer.pressed.get()) {
            const bool moved = !(p == gPointer.lastPosition);
            PressHeld(target, p, moved);
        }
        gPointer.lastPosition = p;
    }
    if (Input::GetPointerUp()) {
        PressUp(gPointer.pressed.get(), p);
        gPointer.pressed = nullptr;
    }
}

// --- Layout and drawing ---

namespace {

// What the walk does to components of a class: lays out (a grid), updates
// looks (a slider, a button), or nothing, as most objects of a canvas hold
// only graphics. Worked out once per class of component, and kept in a
// table of its own: one look there is much cheaper than three lookups by
// class for every component of every object, every frame.
bool IsRefreshed(Component* c) {
    return core::ComponentAs<GridLayoutGroup>(c) || core::ComponentAs<Slider>(c) || core::ComponentAs<Button>(c);
}

bool HasRefreshed(GameObject* go) {
    enum : std::uint8_t { kUnknown, kNo, kYes };
    static std::vector<std::uint8_t> byClass;  // by class index
    for (const auto& owned : go->components()) {
        Component* c = owned.get();
        const std::uint32_t i = core::ClassIndexOf(c);
        if (i == 0) {  // a class without an index is never remembered
            if (IsRefreshed(c)) return true;
            continue;
        }
        if (i >= byClass.size()) byClass.resize(i + 1, kUnknown);
        if (byClass[i] == kUnknown) byClass[i] = IsRefreshed(c) ? kYes : kNo;
        if (byClass[i] == kYes) return true;
    }
    return false;
}

// One object of a canvas's walk: its grids lay out their cells (when it is
// laid out at all), then its sliders and buttons update their looks. Parents
// come before their children, so a cell's own grid sees its new size and a
// slider's parts their slider's.
void RefreshObject(GameObject* go, bool layout) {
    if (!HasRefreshed(go)) return;
    if (layout)
        go->ForEachComponent<GridLayoutGroup>([](GridLayoutGroup* g) {
            if (g->enabled()) g->SetLayout();
        });
    go->ForEachComponent<Slider>([](Slider* s) { s->UpdateVisuals(); });
    go->ForEachComponent<Button>([](Button* b) {
        if (b->enabled()) b->ApplyTint();
    });
}

void RefreshBelow(GameObject* go, bool layout) {
    if (!go->activeSelf() || !go->IsAlive()) return;
    RefreshObject(go, layout);
    for (Transform* t : go->transform.children()) RefreshBelow(t->gameObject(), layout);
}

}  // namespace

void UI::UpdateLayouts() {
    static std::vector<Canvas*> roots;
    Canvas::RootCanvases(roots);
    // One walk per canvas. A canvas that is not itself laid out (no
    // RectTransform) still lays out those of its children that are.
    for (Canvas* c : roots) {
        GameObject* root = c->gameObject();
        if (!root->activeInHierarchy()) continue;
        const bool rootLayout = root->GetComponent<RectTransform>() != nullptr;
        RefreshObject(root, rootLayout);
        for (Transform* t : root->transform.children()) {
            GameObject* child = t->gameObject();
            RefreshBelow(child, rootLayout || child->GetComponent<RectTransform>() != nullptr);
        }
    }
}

void UI::DrawAll() {
    UpdateLayouts();
    static std::vector<GameObject*> order;
    DrawOrder(order);
    for (GameObject* go : order)
        go->ForEachComponent<Graphic>([](Graphic* g) {
            if (g->enabled()) g->Draw();
        });
}

// --- Script support ---

nlohmann::json UI::DumpUi() {
    UpdateLayouts();
    nlohmann::json list = nlohmann::json::array();
    for (GameObject* go : DrawOrder()) {
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) continue;
        Button* button = go->GetComponent<Button>();
        Slider* slider = go->GetComponent<Slider>();
        Graphic* graphic = go->GetComponent<Graphic>();
        PointerHandler* handler = go->GetComponent<PointerHandler>();
        if (!button && !slider && !graphic && !handler) continue;

        nlohmann::json e;
        e["name"] = go->name;
        if (button) e["type"] = "Button";
        else if (slider) e["type"] = "Slider";
        else if (graphic) e["type"] = graphic->TypeName();
        else e["type"] = "PointerHandler";

        Graphic* look = button ? button->Target() : graphic;
        bool visible = look ? look->IsVisible() : true;
        if (button) visible = visible && button->isActiveAndEnabled();
        e["visible"] = visible && OnCanvas(*rt);
        bool interactable = true;
        if (button) interactable = button->interactable && button->enabled();
        else if (slider) interactable = slider->interactable && slider->enabled();
        else interactable = TakesPointer(go);
        e["interactable"] = interactable;

        if (auto* text = dynamic_cast<Text*>(graphic)) e["text"] = text->text;
        else if (button)
            if (Text* label = LabelOf(go)) e["text"] = label->text;

        Rect r = rt->WorldRect();
        e["rect"] = {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}};
        if (look) e["color"] = ColorJson(look->DrawColor());
        if (auto* img = dynamic_cast<UIImage*>(look)) e["fill"] = img->fillAmount;
        if (button || slider || handler) e["covered"] = CoveringAt(go) != nullptr;
        if (slider) {
            e["value"] = slider->value();
            e["min"] = slider->minValue;
            e["max"] = slider->maxValue;
        }
        list.push_back(std::move(e));
    }
    return list;
}

GameObject* UI::FindClickableButton(const std::string& name) {
    UpdateLayouts();
    for (GameObject* go : DrawOrder()) {
        if (go->name != name) continue;
        Button* b = Enabled<Button>(go);
        if (!b || !b->interactable) continue;
        if (Graphic* g = b->Target(); g && !g->IsVisible()) continue;
        if (!OnCanvas(*go->GetComponent<RectTransform>())) continue;
        return go;
    }
    return nullptr;
}

Vec2 UI::CenterOf(GameObject* obj) {
    if (!obj) return {0, 0};
    if (auto* rt = obj->GetComponent<RectTransform>()) {
        UpdateLayouts();
        Rect local = rt->LocalRect();
        return rt->LocalToCanvas({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
    }
    if (Camera* cam = Camera::main()) return cam->WorldToScreenPoint(obj->transform.position()).xy();
    return {0, 0};
}

GameObject* UI::CreateElement(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent ? &parent->transform : nullptr);
    go->AddComponent<RectTransform>();
    return go;
}

GameObject* UI::CreateCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>()->Stretch();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
}

}  // namespace engine
