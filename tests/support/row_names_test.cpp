// The names the tables' rows give their tests and GoogleTest's messages.

#include "RowNames.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using testing_support::PrintTo;

// The name is a C string here and a std::string in TSizeRow, so both kinds pass through the
// NamedRow concept.
struct TColourRow {
  const char* Name;
  int Value;
};

struct TSizeRow {
  std::string Name;  // not only C strings name a row
  int Width;
};

constexpr TColourRow kColours[] = {{"Red", 1}, {"Green", 2}};

// A single row takes the plain overload, which copies the name unchanged.
TEST(RowName, IsTheRowsName) {
  EXPECT_EQ(testing_support::NameOfRow(TColourRow{"Red", 1}), "Red");
  EXPECT_EQ(testing_support::NameOfRow(TSizeRow{"Wide", 900}), "Wide");
}

// Two and three rows, in differing type orders, show that '_' stands only between names and that
// the tuple's order is kept.
TEST(RowName, JoinsTheRowsOfACombinationInOrder) {
  EXPECT_EQ(testing_support::NameOfRow(std::make_tuple(TColourRow{"Red", 1}, TSizeRow{"Wide", 900})), "Red_Wide");
  EXPECT_EQ(
      testing_support::NameOfRow(std::make_tuple(TSizeRow{"Narrow", 9}, TColourRow{"Green", 2}, TColourRow{"Red", 1})),
      "Narrow_Green_Red");
}

// The generator is called directly with hand-made infos; the index, 1 and then 0, plays no part in
// the name.
TEST(RowName, NamesTheGeneratedTests) {
  const ::testing::TestParamInfo<TColourRow> info(kColours[1], 1);
  EXPECT_EQ(testing_support::RowName()(info), "Green");
  const ::testing::TestParamInfo<std::tuple<TColourRow, TSizeRow>> combined({kColours[0], TSizeRow{"Tall", 3}}, 0);
  EXPECT_EQ(testing_support::RowName()(combined), "Red_Tall");
}

// For a tuple GoogleTest's own printer supplies the brackets and commas and calls PrintTo for each
// element, hence "(Green, Wide)" and not "Green_Wide".
TEST(RowName, IsWhatGoogleTestPrintsForTheRow) {
  EXPECT_EQ(::testing::PrintToString(kColours[0]), "Red");
  EXPECT_EQ(::testing::PrintToString(TSizeRow{"Wide", 900}), "Wide");
  EXPECT_EQ(::testing::PrintToString(std::make_tuple(kColours[1], TSizeRow{"Wide", 900})), "(Green, Wide)");
}

// The row reaches the test whole, under its own name.
class ColourTable : public ::testing::TestWithParam<TColourRow> {};

TEST_P(ColourTable, RunsUnderTheRowsName) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // GoogleTest joins the test's name and the generated one with '/', as in
  // "RunsUnderTheRowsName/Red".
  EXPECT_EQ(name, std::string("RunsUnderTheRowsName/") + GetParam().Name);
  // Comparing through std::string compares the text, not the pointers.
  EXPECT_EQ(GetParam().Value, GetParam().Name == std::string("Red") ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourTable, ::testing::ValuesIn(kColours), testing_support::RowName());

}  // namespace
