// TFileWriter: a file written whole or not at all, a replaced file's
// permissions kept, a link to a file followed with the link left as it is,
// and every refusal or failure said with the path and the reason, the
// system's own words where a call failed. The disk running full is made for
// real through the save dialog in keep_figure_test; here the file size limit
// cuts a write short (the process ignores SIGXFSZ meanwhile, so the write
// fails with EFBIG instead of ending the process).
#include "RowNames.h"
#include "platform/FileWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using testing_support::PrintTo;

std::string Folder(const QTemporaryDir& folder) { return folder.path().toStdString(); }

void Put(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  ASSERT_TRUE(out.good()) << path;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry of the folder, hidden ones and links to nothing included.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string SystemWords(int error) { return std::strerror(error); }

mode_t Umask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// What Write threw, or "" when it did not throw.
std::string FailureOf(const std::string& path, const std::string& contents) {
  try {
    TFileWriter::Write(path, contents);
  } catch (const EFileError& error) {
    return error.what();
  }
  return "";
}

TEST(FileWriter, WritesANewFileWholeWithThePermissionsOfTheUmask) {
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4096), std::size_t(3 << 20) + 7}) {
    SCOPED_TRACE(size);
    QTemporaryDir folder;
    std::string contents(size, '\0');
    for (std::size_t i = 0; i < size; ++i) contents[i] = char(i * 7 + i / 251);
    const std::string path = Folder(folder) + "/new.bin";
    TFileWriter::Write(path, contents);
    EXPECT_EQ(Contents(path), contents);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~Umask());
    EXPECT_EQ(Entries(Folder(folder)), std::set<std::string>{"new.bin"}) << "nothing but the file is left";
  }
}

TEST(FileWriter, ReplacesAFileAsANewOneWithTheOldPermissions) {
  QTemporaryDir folder;
  const std::string path = Folder(folder) + "/figure.png";
  Put(path, "the old figure, which is longer than the new one");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // A reader that opened the old file goes on reading the old file.
  std::ifstream reader(path, std::ios::binary);
  TFileWriter::Write(path, "the new figure");
  EXPECT_EQ(Contents(path), "the new figure");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "the old figure, which is longer than the new one");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino) << "the old file was overwritten in place";
  EXPECT_EQ(Entries(Folder(folder)), std::set<std::string>{"figure.png"});
}

// A name that is a link: the file at its end is written, every link stays.
struct TLinkCase {
  const char* Name;
  // Links made in the folder, in order: {link, where it points}; the first is
  // the name written.
  std::vector<std::pair<std::string, std::string>> Links;
  std::string Target;  // the file at the end, in the folder
};

const TLinkCase kLinkCases[] = {
    {"Relative", {{"figure.png", "real/target.png"}}, "real/target.png"},
    {"Absolute", {{"figure.png", "@/real/target.png"}}, "real/target.png"},
    {"ThroughTwoLinks", {{"figure.png", "middle.png"}, {"middle.png", "real/target.png"}}, "real/target.png"},
    {"ThroughALinkedFolder", {{"figure.png", "via/target.png"}, {"via", "real"}}, "real/target.png"},
};

class FileWriterLink : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(FileWriterLink, WritesTheFileAtTheEndAndLeavesTheLinks) {
  const TLinkCase& row = GetParam();
  QTemporaryDir folder;
  const std::string base = Folder(folder);
  fs::create_directory(base + "/real");
  Put(base + "/" + row.Target, "the old figure");
  ASSERT_EQ(chmod((base + "/" + row.Target).c_str(), 0604), 0);
  for (const auto& [link, to] : row.Links)
    fs::create_symlink(to.starts_with('@') ? base + to.substr(1) : to, base + "/" + link);
  const std::set<std::string> before = Entries(base);
  TFileWriter::Write(base + "/" + row.Links.front().first, "the new figure");
  EXPECT_EQ(Contents(base + "/" + row.Target), "the new figure");
  for (const auto& [link, to] : row.Links) {
    ASSERT_TRUE(fs::is_symlink(base + "/" + link)) << link;
    EXPECT_EQ(fs::read_symlink(base + "/" + link), to.starts_with('@') ? base + to.substr(1) : to);
  }
  struct stat status {};
  ASSERT_EQ(stat((base + "/" + row.Target).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(Entries(base), before);
  EXPECT_EQ(Entries(base + "/real"), std::set<std::string>{"target.png"});
}

INSTANTIATE_TEST_SUITE_P(Links, FileWriterLink, ::testing::ValuesIn(kLinkCases), testing_support::RowName());

// Names that are not written, each with the words that say why.
struct TRefusal {
  const char* Name;
  // Prepares the case in `folder`; returns the path to write.
  std::string (*Prepare)(const std::string& folder);
  std::vector<std::string> Says;  // after the path
};

const TRefusal kRefusals[] = {
    {"LinkToNothing",
     [](const std::string& folder) {
       fs::create_symlink("elsewhere.png", folder + "/figure.png");
       return folder + "/figure.png";
     },
     {"symbolic link to \"elsewhere.png\", which does not exist"}},
    {"LinkIntoAMissingFolder",
     [](const std::string& folder) {
       fs::create_symlink(folder + "/gone/elsewhere.png", folder + "/figure.png");
       return folder + "/figure.png";
     },
     {"symbolic link to \"", "/gone/elsewhere.png\", which does not exist"}},
    {"LinksInACircle",
     [](const std::string& folder) {
       fs::create_symlink("other.png", folder + "/figure.png");
       fs::create_symlink("figure.png", folder + "/other.png");
       return folder + "/figure.png";
     },
     {SystemWords(ELOOP)}},
    {"AFolder",
     [](const std::string& folder) {
       fs::create_directory(folder + "/figure.png");
       return folder + "/figure.png";
     },
     {SystemWords(EISDIR)}},
    {"APipe",
     [](const std::string& folder) {
       EXPECT_EQ(mkfifo((folder + "/figure.png").c_str(), 0644), 0);
       return folder + "/figure.png";
     },
     {"not a regular file"}},
    {"NameOf256Bytes", [](const std::string& folder) { return folder + "/" + std::string(252, 'a') + ".png"; },
     {"256 bytes", "at most 255 bytes"}},
    {"NameOf256BytesInTwoByteLetters",
     [](const std::string& folder) {
       std::string name;
       for (int i = 0; i < 126; ++i) name += "\xC3\xA9";  // é
       return folder + "/" + name + ".png";
     },
     {"256 bytes", "at most 255 bytes"}},
    {"MissingFolder", [](const std::string& folder) { return folder + "/gone/figure.png"; }, {SystemWords(ENOENT)}},
    {"FolderIsAFile",
     [](const std::string& folder) {
       Put(folder + "/plain", "not a folder");
       return folder + "/plain/figure.png";
     },
     {SystemWords(ENOTDIR)}},
};

class FileWriterRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(FileWriterRefusal, SaysWhichFileAndWhyAndChangesNothing) {
  const TRefusal& row = GetParam();
  QTemporaryDir folder;
  const std::string path = row.Prepare(Folder(folder));
  const std::set<std::string> before = Entries(Folder(folder));
  const std::string message = FailureOf(path, "the new figure");
  const std::string opening = "Could not write \"" + path + "\": ";
  ASSERT_EQ(message.substr(0, opening.size()), opening) << message;
  for (const std::string& words : row.Says)
    EXPECT_NE(message.find(words, opening.size()), std::string::npos) << "\"" << words << "\" missing: " << message;
  EXPECT_EQ(Entries(Folder(folder)), before) << "a file was made or removed";
}

INSTANTIATE_TEST_SUITE_P(Names, FileWriterRefusal, ::testing::ValuesIn(kRefusals), testing_support::RowName());

// For the life of the object, no file of this process grows past `bytes`;
// a write past it fails with EFBIG instead of raising SIGXFSZ.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FBefore);
    FSignalBefore = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, FBefore.rlim_max};
    FSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FBefore);
    std::signal(SIGXFSZ, FSignalBefore);
  }
  bool Set() const { return FSet; }

 private:
  rlimit FBefore{};
  void (*FSignalBefore)(int) = nullptr;
  bool FSet = false;
};

TEST(FileWriter, AWriteCutShortByTheFileSizeLimitSaysSoAndLeavesTheOldFileOrNone) {
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "replacing a file" : "a new file");
    QTemporaryDir folder;
    const std::string path = Folder(folder) + "/figure.png";
    if (there) Put(path, "the old figure");
    std::string message;
    {
      TFileSizeLimit limit(4096);
      ASSERT_TRUE(limit.Set());
      message = FailureOf(path, std::string(64 * 1024, 'x'));
    }
    EXPECT_EQ(message, "Could not write \"" + path + "\": " + SystemWords(EFBIG));
    EXPECT_EQ(Entries(Folder(folder)), there ? std::set<std::string>{"figure.png"} : std::set<std::string>{});
    if (there) {
      EXPECT_EQ(Contents(path), "the old figure");
    }
  }
}

}  // namespace
