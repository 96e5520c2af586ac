#pragma once
// A view: an instantiated template under one of the three UI layer roots, shown and
// hidden without ever being deactivated (a closed view moves off-screen onto the
// HideUI layer with its raycaster off), released only on disposal.
//
// Life states: None -> Loading on Init; while loading a close makes it ForceClosed
// and a dispose ForceDispose, and the arriving instance is then hidden or released.
// Opened <-> Closed afterwards; dispose of a loaded view releases the instance.
//
// Views are owned through shared_ptr: the load completion keeps the view alive
// until the instance arrives, so a view dropped by its controller while loading
// still releases what arrives, and nothing runs on freed memory.
#include <functional>
#include <memory>
#include <string>

#include "Frame/assets/AddressMgr.h"
#include "Frame/ui/UIView.h"
#include "Frame/ui/widgets/M_Widgets.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using UIViewOpenSucceeCb = std::function<void()>;

class IView {
 public:
  virtual ~IView() = default;
  virtual std::string _path() const = 0;
  virtual tt::Transform* _root() const = 0;
  virtual void Init(UIViewOpenSucceeCb callback) = 0;
  virtual UIViewOpenSucceeCb OpenSucceeCb() const = 0;
  virtual void SetOpenSucceeCb(UIViewOpenSucceeCb cb) = 0;
  virtual void OpenFrom(UIViewOpenSucceeCb callback) = 0;
  virtual void CloseFrom() = 0;
  virtual void DisposeFrom() = 0;
};

class ViewBase : public IView, public std::enable_shared_from_this<ViewBase> {
 public:
  enum class UIState : int32_t { None = 0, Loading = 1, Opened = 2, ForceClosed = 3, Closed = 4, ForceDispose = 5 };
  static constexpr float kHiddenOffset = -5000;

  ~ViewBase() override = default;

  // Handles into the instance; all read null once it is released.
  tt::Ref<tt::RectTransform> _ui;
  tt::Ref<tt::Canvas> _UICanvas;
  tt::Ref<M_GraphicRaycaster> raycaster;
  tt::Ref<tt::RectTransform> _CanvasRect;
  Utils::Address::AddressGObjPtr m_AddressGObj;
  UIState m_UIState = UIState::None;

  UIViewOpenSucceeCb OpenSucceeCb() const override { return m_OpenSucceeCb; }
  void SetOpenSucceeCb(UIViewOpenSucceeCb cb) override { m_OpenSucceeCb = std::move(cb); }
  void OpenFrom(UIViewOpenSucceeCb callback) override;
  std::string _path() const override = 0;
  tt::Transform* _root() const override = 0;
  virtual UIView _UIType() const = 0;
  void Init(UIViewOpenSucceeCb callback) override;
  // Finds the child nodes and wires the button handlers.
  virtual void InitCommponent() = 0;
  virtual void Refesh() {}
  void CloseFrom() override { Close(); }
  void DisposeFrom() override { Dispose(); }

  void InitSuccess(tt::GameObject* instance);
  void Close();
  void Dispose();

  // The template key of this view.
  std::string TemplateKey() const;
  // How templates are instantiated: the asset manager unless replaced (tests drive
  // arrival timing with their own). Reset with the process state.
  using Instantiator = std::function<Utils::Address::AddressGObjPtr(const std::string& key,
                                                                     Utils::Address::AddressInstSuccess done)>;
  static void SetInstantiator(Instantiator f);
  bool IsOpen() const { return m_UIState == UIState::Opened; }

  // ---- helpers for derived views ----
  // The component of type T on the node at `path` below the view root (the root
  // itself for ""), or null with an error logged naming the view and the path.
  template <class T>
  T* Find(std::string_view path) const {
    tt::Transform* t = FindNode(path);
    T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
    if (t && !c) LogMissing(path, typeid(T).name());
    return c;
  }
  tt::Transform* FindNode(std::string_view path) const;
  // Guards the panel's closing and paying buttons: true for the first accepted
  // press after each open, false for every later one until the view opens again,
  // so presses during a closing animation do nothing.
  bool OneShot();
  bool oneShotTaken() const { return oneShotTaken_; }
  void ResetOneShot() { oneShotTaken_ = false; }
  // Wires the button at `path` to post `msgId` on the bus, with empty arguments;
  // `oneShot` puts the press behind OneShot(). False when the node has no Button.
  bool BindButton(const std::string& path, uint16_t msgId, bool oneShot = false);
  // A routine owned by the view's instance: it ends when the view is disposed.
  tt::RoutineId StartRoutine(tt::Routine routine);

 protected:
  UIViewOpenSucceeCb m_OpenSucceeCb;

 private:
  void Show();
  void Hide();
  void LogMissing(std::string_view path, const char* what) const;
  bool oneShotTaken_ = false;
};

// Builds the view of a view id by its enumerator name.
class ViewFactory {
 public:
  using Maker = std::function<std::shared_ptr<ViewBase>()>;
  static void Register(const std::string& viewName, Maker maker);
  // Null (and an error logged) for a name nobody registered.
  static std::shared_ptr<ViewBase> Create(const std::string& viewName);
  static bool Has(const std::string& viewName);
};

// Registers `ViewClass` under its own name from a static initialiser. Static
// libraries drop unreferenced files, so the game also calls its Link function.
#define TT_REGISTER_VIEW(ViewClass)                                                         \
  static const bool tt_view_registered_##ViewClass = [] {                                   \
    ViewFactory::Register(#ViewClass, [] { return std::make_shared<ViewClass>(); });        \
    return true;                                                                            \
  }()
