#pragma once
// TControl: a visible control. It owns one Qt widget and keeps its own copy of
// its bounds, so the rest of the program reads sizes that are settled at once,
// whatever the window system does later. Containers dock their children.

#include <string>
#include <vector>

#include "raster/Color.h"
#include "Font.h"
#include "Object.h"
#include "raster/Types.h"

class QWidget;

namespace platform {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
 public:
  ~TControl() override;

  TControl* Parent() const { return FParent; }
  const std::vector<TControl*>& Controls() const { return FControls; }

  int Left() const { return FBounds.Left; }
  int Top() const { return FBounds.Top; }
  virtual int Width() const { return FBounds.Width(); }
  virtual int Height() const { return FBounds.Height(); }
  virtual void SetWidth(int width);
  virtual void SetHeight(int height);
  void SetLeft(int left);
  void SetTop(int top);
  void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return FBounds; }

  // The area the children's coordinates refer to, and the part of it docked
  // children share (inside the bevel of a panel).
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }
  virtual TRect DockingArea() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  // Places every docked child: top, bottom, left, right, then client, each
  // group in creation order.
  void Realign();

  TColor Color() const { return FColor; }
  virtual void SetColor(TColor color);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);
  const std::string& Caption() const { return FCaption; }
  virtual void SetCaption(const std::string& caption);
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // The name assistive technology reads; by default the caption, else the hint.
  void SetAccessibleName(const std::string& name);
  // What assistive technology reads out about the control beyond its name.
  void SetAccessibleDescription(const std::string& description);

  // The Qt widget behind the control: the layer's, and the tests' way to
  // drive the control as a person would. The program never needs it.
  QWidget* Widget() const { return FWidget; }

 protected:
  // The widget becomes a child of the parent's widget; the control takes it over.
  TControl(TComponent* owner, TControl* parent, QWidget* widget);

  // Called before a new size is taken. A control that owns memory the size
  // of itself makes it here; if that throws, the control keeps its bounds.
  virtual void PrepareSize(int /*width*/, int /*height*/) {}
  virtual void BoundsChanged(bool sizeChanged);
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void CaptionChanged();
  virtual void ApplyGeometry();

  TRect FBounds;

 private:
  void PlaceChild(TControl* child, const TRect& bounds);
  void UpdateAccessibleName();

  TControl* FParent;
  QWidget* FWidget;
  std::vector<TControl*> FControls;
  TAlign FAlign = TAlign::alNone;
  TColor FColor = clBtnFace;
  TFont FFont;
  std::string FHint;
  std::string FCaption;
  std::string FAccessibleName;
  bool FVisible = true;
  bool FEnabled = true;
  bool FRealigning = false;
};

}  // namespace platform
