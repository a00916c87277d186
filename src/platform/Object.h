#pragma once
// The roots of the control tree: TObject, and TComponent, which owns the
// components created with it as their owner and destroys them, newest first.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Keys held and buttons down during an input event.
using TShiftState = std::uint8_t;
constexpr TShiftState ssShift = 1 << 0;
constexpr TShiftState ssAlt = 1 << 1;
constexpr TShiftState ssCtrl = 1 << 2;
constexpr TShiftState ssLeft = 1 << 3;
constexpr TShiftState ssRight = 1 << 4;
constexpr TShiftState ssMiddle = 1 << 5;
constexpr TShiftState ssDouble = 1 << 6;  // the second press of a double-click

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes for the keys the program cares about; letters and digits are
// their upper-case ASCII codes. A key without a code here is not previewed.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_SPACE = 32;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_F1 = 112;  // F1 to F24 are 112 to 135
constexpr std::uint16_t VK_F5 = 116;
constexpr std::uint16_t VK_F11 = 122;
constexpr std::uint16_t VK_OEM_PLUS = 0xBB;   // "=" and "+", also the keypad's "+"
constexpr std::uint16_t VK_OEM_MINUS = 0xBD;  // "-", also the keypad's

using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::vector<TComponent*>& Components() const { return FComponents; }

  std::string Name;
  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }

 protected:
  // Destroys the owned components, newest first. Safe to call more than once.
  void DestroyComponents();

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  int FTag = 0;
};

}  // namespace platform
