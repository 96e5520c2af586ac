/*
 * Turns each frame's touches into calls on UI handlers. Process rebuilds the hit list and passes
 * the touches to HandleTouch, which raycasts each one, updates that finger's Pointer record and
 * goes on to Press, the drag handlers or Release. The record carries the press and drag targets
 * between frames, and the two static queries read its flags, so their answers date from the last
 * Process.
 */
#include "engine/ui/EventSystem.h"

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"

namespace tt {

EventSystem& EventSystem::Get() { return Instance(); }

void EventSystem::Install() {
  EventSystem& es = Get();
  // A repeated call in the same process state adds no second hook; a new generation registers them
  // again.
  if (es.installedGen_ == ProcessState::Generation()) return;
  es.installedGen_ = ProcessState::Generation();
  Input::Install();  // the latch must come first in the phase
  UISystem::Get().Install();
  Engine::Get().AddHook(Phase::Input, "EventSystem", [] { EventSystem::Get().Process(); });
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = selected_.get();
  // Pressing the object that is already selected sends it no second OnSelect.
  if (old == go) return;
  // Stored before the callbacks run, so a handler asking for the selection already sees the new
  // object.
  selected_ = go;
  if (old)
    if (auto* h = FindHandler<ISelectHandler>(old)) h->OnDeselect();
  if (go)
    if (auto* h = FindHandler<ISelectHandler>(go)) h->OnSelect();
}

void EventSystem::Process() {
  ++frames_;
  // Raycast reads the last rebuild, so this has to precede the touches.
  UISystem::Get().Rebuild();
  bool seen[Input::kMaxTouches + 1] = {};
  int n = Input::touchCount();
  for (int i = 0; i < n; ++i) {
    Touch t = Input::GetTouch(i);
    // The id indexes seen and pointers_, whose valid range is 0 to kMaxTouches inclusive.
    if (t.fingerId < 0 || t.fingerId > Input::kMaxTouches) continue;
    seen[t.fingerId] = true;
    HandleTouch(t);
  }
  // A pointer whose finger vanished without an end (input cleared): cancel it.
  for (int id = 0; id <= Input::kMaxTouches; ++id)
    if (pointers_[id].active && !seen[id]) Release(pointers_[id], true);
  // Release leaves overUI alone, so a finger no longer reported is cleared here.
  for (int id = 0; id <= Input::kMaxTouches; ++id)
    if (!seen[id]) pointers_[id].overUI = false;
}

void EventSystem::HandleTouch(const Touch& t) {
  Pointer& p = pointers_[t.fingerId];
  PointerEventData& d = p.data;
  UIHit hit;
  // While disabled, nothing is hit, but touches are still tracked and a press already held still
  // gets its drag and up calls.
  bool over = enabled && UISystem::Get().Raycast(t.position, hit);
  p.overUI = over;
  d.pointerId = t.fingerId;
  // Needs the previous position, so it comes before the overwrite below; a new press zeroes it,
  // since the old position belongs to an earlier touch.
  d.delta = t.position - d.position;
  d.position = t.position;
  d.pointerEnter = over ? hit.object : nullptr;
  d.enterEventCamera = over ? hit.camera : nullptr;

  if (t.phase == TouchPhase::Began) {
    // A new press on a finger still marked active ends the old one first, without a click.
    if (p.active) Release(p, true);
    d.delta = {};
    Press(p, over ? &hit : nullptr);
    return;
  }
  if (!p.active) return;

  // Ended is included so that a quick flick crossing the threshold in its last frame still begins,
  // drags and then ends in Release.
  if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary || t.phase == TouchPhase::Ended) {
    GameObject* dragObj = d.pointerDrag.get();
    // The distance is measured from the press point, not per frame: a press at (100, 100) now at
    // (106, 108) has moved exactly 10 and starts the drag.
    if (dragObj && !d.dragging && (d.position - d.pressPosition).Magnitude() >= kDragThreshold) {
      if (auto* h = FindHandler<IBeginDragHandler>(dragObj)) h->OnBeginDrag(d);
      d.dragging = true;
      // A drag takes the press away from a different pressed object (a button
      // inside a scroll view): it gets its up now and no click.
      GameObject* pressed = d.pointerPress.get();
      if (pressed && pressed != d.pointerDrag.get()) {
        if (auto* h = FindHandler<IPointerUpHandler>(pressed)) h->OnPointerUp(d);
        d.pointerPress = nullptr;
      }
      d.eligibleForClick = false;
    }
    if (d.dragging && d.delta.SqrMagnitude() > 0)
      if (GameObject* o = d.pointerDrag.get())
        if (auto* h = FindHandler<IDragHandler>(o)) h->OnDrag(d);
  }
  if (t.phase == TouchPhase::Ended) Release(p, false);
  else if (t.phase == TouchPhase::Canceled) Release(p, true);
}

void EventSystem::Press(Pointer& p, const UIHit* hit) {
  PointerEventData& d = p.data;
  p.active = true;
  p.pressOverUI = hit != nullptr;
  d.pressPosition = d.position;
  d.eligibleForClick = true;
  d.dragging = false;
  d.used = false;
  d.pressEventCamera = hit ? hit->camera : nullptr;
  d.rawPointerPress = hit ? hit->object : nullptr;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;

  GameObject* target = hit ? hit->object : nullptr;
  GameObject* owner = nullptr;
  // The owner may be a parent of the hit object. An object that only handles clicks is recorded
  // too, since Release clicks nothing but the recorded object.
  if (auto* h = FindHandler<IPointerDownHandler>(target, &owner)) {
    d.pointerPress = owner;
    h->OnPointerDown(d);
  } else if (FindHandler<IPointerClickHandler>(target, &owner)) {
    d.pointerPress = owner;
  }
  // The handler may have destroyed the hit object: look again through the handle.
  target = d.rawPointerPress.get();

  GameObject* selectOwner = nullptr;
  // A press outside any selectable object clears the selection.
  if (FindHandler<ISelectHandler>(target, &selectOwner)) SetSelectedGameObject(selectOwner);
  else SetSelectedGameObject(nullptr);

  owner = nullptr;
  if (FindHandler<IDragHandler>(target, &owner)) {
    d.pointerDrag = owner;
    if (auto* h = FindHandler<IInitializePotentialDragHandler>(owner)) h->OnInitializePotentialDrag(d);
  }
}

void EventSystem::Release(Pointer& p, bool canceled) {
  PointerEventData& d = p.data;
  if (GameObject* pressed = d.pointerPress.get()) {
    if (auto* h = FindHandler<IPointerUpHandler>(pressed)) h->OnPointerUp(d);
    // Look the click receiver up from what is under the pointer now.
    GameObject* clickOwner = nullptr;
    GameObject* under = d.pointerEnter.get();
    FindHandler<IPointerClickHandler>(under, &clickOwner);
    // pointerPress is read again because OnPointerUp may have destroyed it. Comparing owners lets
    // a press on a button's label and a release on its icon still click.
    if (!canceled && d.eligibleForClick && clickOwner && clickOwner == d.pointerPress.get())
      if (auto* h = FindHandler<IPointerClickHandler>(clickOwner)) h->OnPointerClick(d);
  }
  if (d.dragging)
    if (GameObject* o = d.pointerDrag.get())
      if (auto* h = FindHandler<IEndDragHandler>(o)) h->OnEndDrag(d);
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
  p.active = false;
  p.pressOverUI = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  EventSystem& es = Get();
  // A held press that began on UI still counts after the finger slides off it.
  auto check = [&](const Pointer& p) { return p.overUI || (p.active && p.pressOverUI); };
  if (pointerId >= 0) return pointerId <= Input::kMaxTouches && check(es.pointers_[pointerId]);
  for (auto& p : es.pointers_)
    if (check(p)) return true;
  return false;
}

bool EventSystem::PressStartedOverUI(int pointerId) {
  EventSystem& es = Get();
  if (pointerId >= 0) return pointerId <= Input::kMaxTouches && es.pointers_[pointerId].active && es.pointers_[pointerId].pressOverUI;
  for (auto& p : es.pointers_)
    if (p.active && p.pressOverUI) return true;
  return false;
}

}  // namespace tt
