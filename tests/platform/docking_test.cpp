// Docking inside a panel with a lowered one-pixel bevel: tops and bottoms take
// the full inner width, lefts and rights lie between them, the client control
// takes what is left; each group in creation order.
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <memory>

#include "platform/Panel.h"

using namespace platform;

namespace {

TPanel* Docked(TPanel* parent, TAlign align, int width, int height) {
  auto* child = new TPanel(parent, parent);
  child->SetBounds(0, 0, width, height);
  child->SetAlign(align);
  return child;
}

// The arrangement of the program's main window: a top bar 32 high, a left
// column 241 wide, a right column 73 wide, a bottom bar 42 high, the drawing
// area in the client space. The client is created first, to show that the
// order of the groups does not depend on it.
class DockingTest : public ::testing::Test {
 protected:
  DockingTest() {
    parent->SetBevelOuter(TBevelCut::bvLowered);
    parent->SetBounds(0, 0, 800, 600);
    client = Docked(parent.get(), TAlign::alClient, 10, 10);
    top = Docked(parent.get(), TAlign::alTop, 10, 32);
    left = Docked(parent.get(), TAlign::alLeft, 241, 10);
    right = Docked(parent.get(), TAlign::alRight, 73, 10);
    bottom = Docked(parent.get(), TAlign::alBottom, 10, 42);
  }

  std::unique_ptr<TPanel> parent = std::make_unique<TPanel>(nullptr, nullptr);
  TPanel* client = nullptr;
  TPanel* top = nullptr;
  TPanel* left = nullptr;
  TPanel* right = nullptr;
  TPanel* bottom = nullptr;
};

struct DockingCase {
  const char* Name;
  int Width, Height;
  TRect Top, Bottom, Left, Right, Client;
};

// Rect(left, top, right, bottom), right and bottom exclusive; the bevel takes
// one pixel on every side.
const DockingCase kDockingCases[] = {
    {"MainWindowSize", 800, 600, Rect(1, 1, 799, 33), Rect(1, 557, 799, 599), Rect(1, 33, 242, 557),
     Rect(726, 33, 799, 557), Rect(242, 33, 726, 557)},
    {"Smaller", 640, 480, Rect(1, 1, 639, 33), Rect(1, 437, 639, 479), Rect(1, 33, 242, 437),
     Rect(566, 33, 639, 437), Rect(242, 33, 566, 437)},
    {"JustRoomForTheEdges", 318, 78, Rect(1, 1, 317, 33), Rect(1, 35, 317, 77), Rect(1, 33, 242, 35),
     Rect(244, 33, 317, 35), Rect(242, 33, 244, 35)},
};

}  // namespace

TEST_F(DockingTest, ParentSizesAndTheRectanglesOfTheChildren) {
  for (const DockingCase& c : kDockingCases) {
    SCOPED_TRACE(c.Name);
    parent->SetBounds(0, 0, c.Width, c.Height);
    EXPECT_EQ(top->BoundsRect(), c.Top);
    EXPECT_EQ(bottom->BoundsRect(), c.Bottom);
    EXPECT_EQ(left->BoundsRect(), c.Left);
    EXPECT_EQ(right->BoundsRect(), c.Right);
    EXPECT_EQ(client->BoundsRect(), c.Client);
    // The widgets are where the controls say.
    const TRect r = client->BoundsRect();
    EXPECT_EQ(client->Widget()->geometry(), QRect(r.Left, r.Top, r.Width(), r.Height()));
  }
}

TEST_F(DockingTest, TheMainWindowClientArea) {
  EXPECT_EQ(client->Left(), 242);
  EXPECT_EQ(client->Top(), 33);
  EXPECT_EQ(client->Width(), 800 - 316);
  EXPECT_EQ(client->Height(), 600 - 76);
}

TEST_F(DockingTest, ADockedControlChangingItsOwnSizeMovesItsSiblings) {
  top->SetHeight(50);
  EXPECT_EQ(top->BoundsRect(), Rect(1, 1, 799, 51));
  EXPECT_EQ(left->BoundsRect(), Rect(1, 51, 242, 557));
  EXPECT_EQ(client->BoundsRect(), Rect(242, 51, 726, 557));
  left->SetWidth(100);
  EXPECT_EQ(left->BoundsRect(), Rect(1, 51, 101, 557));
  EXPECT_EQ(client->BoundsRect(), Rect(101, 51, 726, 557));
  right->SetWidth(0);
  EXPECT_EQ(client->BoundsRect(), Rect(101, 51, 799, 557));
}

TEST_F(DockingTest, AHiddenDockedControlGivesUpItsPlace) {
  bottom->SetVisible(false);
  EXPECT_EQ(left->BoundsRect(), Rect(1, 33, 242, 599));
  EXPECT_EQ(client->BoundsRect(), Rect(242, 33, 726, 599));
  bottom->SetVisible(true);
  EXPECT_EQ(client->BoundsRect(), Rect(242, 33, 726, 557));
}

TEST_F(DockingTest, SameAlignmentStacksInCreationOrder) {
  TPanel* secondTop = Docked(parent.get(), TAlign::alTop, 10, 20);
  TPanel* secondLeft = Docked(parent.get(), TAlign::alLeft, 30, 10);
  EXPECT_EQ(top->BoundsRect(), Rect(1, 1, 799, 33));
  EXPECT_EQ(secondTop->BoundsRect(), Rect(1, 33, 799, 53));
  EXPECT_EQ(left->BoundsRect(), Rect(1, 53, 242, 557));
  EXPECT_EQ(secondLeft->BoundsRect(), Rect(242, 53, 272, 557));
  EXPECT_EQ(client->BoundsRect(), Rect(272, 53, 726, 557));
}

TEST_F(DockingTest, AlNoneKeepsItsPlace) {
  auto* loose = new TPanel(parent.get(), parent.get());
  loose->SetBounds(5, 7, 20, 10);
  parent->SetBounds(0, 0, 500, 400);
  top->SetHeight(40);
  EXPECT_EQ(loose->BoundsRect(), Rect(5, 7, 25, 17));
  // Undocking keeps the last docked place.
  client->SetAlign(TAlign::alNone);
  parent->SetBounds(0, 0, 800, 600);
  EXPECT_EQ(client->BoundsRect(), Rect(242, 41, 426, 357));
}

TEST_F(DockingTest, ABevelOfNoneDocksToTheEdges) {
  parent->SetBevelOuter(TBevelCut::bvNone);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 800, 32));
  EXPECT_EQ(client->BoundsRect(), Rect(241, 32, 727, 558));
}
