#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace engine {

class GameObject;
class RectTransform;

/// The UI canvas as a whole: pointer routing, the hit test, drawing, and the
/// queries the headless runner's scripts use. Canvas coordinates everywhere:
/// 1080 x 1920, origin top-left, y down.
namespace UI {
/// Installs the pointer step (Engine::SetInputHook) and the canvas drawing
/// (renderer overlay). Call once after the engine is reset; tests call it in
/// SetUp after Engine::Reset(true).
void Install();
/// Forgets any press in progress.
void ResetState();

/// Pointer step: the topmost element under the pointer gets presses; buttons
/// click on release, sliders and PointerHandlers follow drags. Runs after
/// Input::BeginFrame (installed as the input hook).
void ProcessPointer();
/// Rebuilds layouts, slider visuals and button tints (before input and drawing).
void UpdateLayouts();
/// Draws every canvas, in canvas order then hierarchy order.
void DrawAll();

/// Topmost active UI element under a canvas point that takes pointer input
/// (a raycastTarget Graphic, or a Button/Slider/PointerHandler), or null.
GameObject* Raycast(Vec2 canvasPoint);
/// The pointer is over such an element.
bool IsPointerOverUI();
bool IsPointOverUI(Vec2 canvasPoint);
/// What takes a press at the centre of `element` when that is not the
/// element itself: the handler (button, slider, PointerHandler) of the
/// topmost element there, or that element when it belongs to no handler.
/// Null when a press there reaches `element`, or nothing takes it.
GameObject* CoveringAt(GameObject* element);

/// Active UI elements in drawing order: name, type, text, visible (drawn
/// with a visible colour and at least partly on the canvas),
/// interactable, rect {x,y,w,h} (canvas units, top-left origin), color
/// [r,g,b,a], fill; sliders add value/min/max; elements that handle the
/// pointer add covered (a press at their centre goes to something else).
nlohmann::json DumpUi();
/// An active, visible (drawn and at least partly on the canvas), interactable
/// button with this object name, or null.
GameObject* FindClickableButton(const std::string& name);
/// Centre of a UI element's rect in canvas units; for a world object, its
/// position through the main camera.
Vec2 CenterOf(GameObject* obj);

/// A new object with a RectTransform (centred, 100 x 100) under `parent`.
GameObject* CreateElement(const std::string& name, GameObject* parent);
/// A new root object with a Canvas (and a full-canvas RectTransform).
GameObject* CreateCanvas(const std::string& name, int sortingOrder = 0);
}  // namespace UI

}  // namespace engine
