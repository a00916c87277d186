#pragma once
// How the tests' tables name their rows. Every row struct has a `Name`
// member: letters, digits and underscores, as GoogleTest allows in a test
// name, and different in every row of the table.
//
//   INSTANTIATE_TEST_SUITE_P(Keys, PaceKey, ::testing::ValuesIn(kRows), testing_support::RowName());
//
// names each test after its row (after its rows joined by '_' for a
// ::testing::Combine of tables), and PrintTo prints the same name wherever
// GoogleTest shows a parameter, so a failure says which row failed.
// GoogleTest looks PrintTo up next to the row's type: the file declares
// `using testing_support::PrintTo;` in the namespace that holds its rows.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

namespace testing_support {

template <class Row>
concept NamedRow = requires(const Row& row) {
  std::string_view(row.Name);
};

template <NamedRow Row>
std::string NameOfRow(const Row& row) {
  return std::string(row.Name);
}

template <NamedRow... Rows>
std::string NameOfRow(const std::tuple<Rows...>& rows) {
  std::string name;
  std::apply(
      [&name](const Rows&... row) {
        bool first = true;
        ((name += first ? "" : "_", name += row.Name, first = false), ...);
      },
      rows);
  return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for tables of named rows.
struct RowName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return NameOfRow(info.param);
  }
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.Name;
}

}  // namespace testing_support
