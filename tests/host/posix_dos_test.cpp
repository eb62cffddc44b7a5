/*
 * Drives PosixDos with DOS names and handles and checks the effect on a real temporary directory.
 * Most tests use a fixture that maps drive C to a fresh directory; they act through the DOS
 * services and then look at the host side through the directory helper, so that both views must
 * agree. Names go in as Shift-JIS bytes, and a result carries a DOS code beside its value. Tests
 * that touch process-wide state, such as the working directory, the file size limit or the user
 * id, restore it or confine the change to a child process.
 */
#include "host/dos/posix_dos.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace kvt::host {
namespace {

// The length comes from the string, so a NUL inside a name is passed on rather than ending it. In
// each use here the string outlives the call that takes the name.
DosName N(const std::string& s) {
  return DosName(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// 表 (95h 5Ch): its trail byte is the DOS separator.
const std::string kOmote = "\x95\x5C";
// The same character in UTF-8, the form in which it appears in host file names.
const std::string kOmoteUtf8 = "\xE8\xA1\xA8";

// The member order matters: the machine is built from the clock, and the services from the machine
// and the directory's path. Destruction runs in reverse, so the services go before the directory
// they work in.
struct DosFixture : ::testing::Test {
  test::TempDirectory dir;
  FakeClock clock;
  Machine machine{clock};
  PosixDos dos{machine, {DriveMapping{'C', dir.path()}}, {}};

  // Returns an open handle positioned just after the contents; the caller has to close it. The
  // checks are EXPECT because ASSERT needs a function that returns void.
  std::uint16_t CreateWith(const std::string& name, const std::string& contents) {
    DosResult<std::uint16_t> h = dos.Create(N(name), 0);
    EXPECT_EQ(h.code, kDosOk) << name;
    auto data = N(contents);
    EXPECT_EQ(dos.Write(h.value, data).value, contents.size());
    return h.value;
  }
  // A failed open is returned as text, for example "<code 2>", so a failing comparison shows the
  // DOS code. One read of up to 256 bytes is enough for the short contents used here.
  std::string ReadAll(const std::string& name) {
    DosResult<std::uint16_t> h = dos.Open(N(name), 0);
    if (!h.ok()) return "<code " + std::to_string(h.code) + ">";
    std::uint8_t buffer[256];
    DosResult<std::uint16_t> n = dos.Read(h.value, buffer);
    dos.Close(h.value);
    return std::string(reinterpret_cast<char*>(buffer), n.value);
  }
};

TEST_F(DosFixture, FilesRoundTripThroughHandles) {
  std::uint16_t h = CreateWith("HELLO.TXT", "hello, world");
  EXPECT_GE(h, 5);  // 0 to 4 are the standard devices
  // Origin 2 counts from the end, 0 from the start and 1 from the current position; the result is
  // the new absolute position. The contents are 12 bytes long, so the end is 12.
  DosResult<std::uint32_t> end = dos.Seek(h, 2, 0);
  EXPECT_EQ(end.value, 12u);
  EXPECT_EQ(dos.Seek(h, 0, 7).value, 7u);
  std::uint8_t buffer[16] = {};
  // Position 7 skips "hello, ", so five bytes remain and the read into 16 comes back short without
  // an error.
  DosResult<std::uint16_t> n = dos.Read(h, buffer);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n.value), "world");
  // The read stopped at 12, and 12 - 5 is 7.
  EXPECT_EQ(dos.Seek(h, 1, -5).value, 7u);
  EXPECT_EQ(dos.Close(h).code, kDosOk);
  EXPECT_EQ(dos.Close(h).code, kDosInvalidHandle);
  EXPECT_EQ(dir.Read("HELLO.TXT"), "hello, world");
  // Create truncates an existing file.
  EXPECT_EQ(dos.Close(CreateWith("HELLO.TXT", "x")).code, kDosOk);
  EXPECT_EQ(dir.Read("HELLO.TXT"), "x");
}

TEST_F(DosFixture, AWriteOfNoBytesCutsTheFileAtThePosition) {
  std::uint16_t h = CreateWith("CUT.BIN", "0123456789");
  dos.Seek(h, 0, 4);
  // After the seek to 4 an empty write sets the file's length to 4. It succeeds with a count of 0,
  // so an empty buffer passed by accident would truncate a file.
  DosResult<std::uint16_t> n = dos.Write(h, {});
  EXPECT_TRUE(n.ok());
  EXPECT_EQ(n.value, 0);
  dos.Close(h);
  EXPECT_EQ(dir.Read("CUT.BIN"), "0123");
}

TEST_F(DosFixture, NamesResolveThroughDrivesSeparatorsAndDots) {
  dir.MakeDirectory("sub");
  dir.Write("sub/inner.txt", "inner");
  dir.Write("top.txt", "top");
  struct Row {
    std::string name;
    std::string contents;
  } rows[] = {
      {"TOP.TXT", "top"},  // relative: the drive's root, since the process works elsewhere
      {"C:TOP.TXT", "top"},
      {"c:\\top.txt", "top"},
      {"\\SUB\\INNER.TXT", "inner"},
      {"C:/sub/inner.txt", "inner"},
      {"SUB\\.\\INNER.TXT", "inner"},
      {"SUB\\..\\TOP.TXT", "top"},
      {"\\..\\..\\TOP.TXT", "top"},  // never above the drive's directory
      {"SUB\\..\\..\\SUB\\INNER.TXT", "inner"},
      {"SUB\\\\INNER.TXT", "inner"},
  };
  // The host files are in lower case and most rows in upper case, so each of those rows also
  // relies on the case-blind lookup.
  for (const Row& row : rows) EXPECT_EQ(ReadAll(row.name), row.contents) << row.name;
}

TEST(PosixDosDrives, RelativeNamesStartInTheWorkingDirectoryWhenTheDriveHoldsIt) {
  test::TempDirectory dir;
  dir.MakeDirectory("work");
  dir.Write("work/kvti", "here");
  dir.Write("top.txt", "top");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // The start directory is taken when PosixDos is constructed, so both objects must be built
  // between this chdir and the one that goes back.
  ASSERT_EQ(chdir((dir / "work").c_str()), 0);
  FakeClock clock;
  Machine machine{clock};
  // Both drives hold the working directory, and C is the one that relative names use: "..\TOP.TXT"
  // below finds the file, whereas on D, whose root is "work" itself, the ".." would lead nowhere.
  PosixDos inside(machine, {DriveMapping{'C', dir.path()}, DriveMapping{'D', dir / "work"}}, {});
  PosixDos everywhere(machine, {}, {});  // every drive is the host's root
  // The process is back in its old directory before a name is opened, which shows that the reads
  // depend on the remembered directory and not on the current one.
  ASSERT_EQ(chdir(saved), 0);
  auto read = [](PosixDos& dos, const std::string& name) {
    DosResult<std::uint16_t> h = dos.Open(N(name), 0);
    if (!h.ok()) return std::string("<code ") + std::to_string(h.code) + ">";
    std::uint8_t buffer[16];
    DosResult<std::uint16_t> n = dos.Read(h.value, buffer);
    dos.Close(h.value);
    return std::string(reinterpret_cast<char*>(buffer), n.value);
  };
  EXPECT_EQ(read(inside, "KVTI"), "here");
  EXPECT_EQ(read(inside, "..\\TOP.TXT"), "top");
  EXPECT_EQ(read(inside, "\\TOP.TXT"), "top");
  EXPECT_EQ(read(inside, "D:KVTI"), "here");
  EXPECT_EQ(read(inside, "D:..\\KVTI"), "here");  // D: ends at its own directory
  EXPECT_EQ(read(everywhere, "KVTI"), "here");
  // With no mappings a drive letter stands for the host's root, so Z: takes the full host path.
  EXPECT_EQ(read(everywhere, "Z:" + dir.path() + "/TOP.TXT"), "top");
}

TEST_F(DosFixture, LookupIsCaseBlindAndNewNamesKeepTheirCase) {
  dir.MakeDirectory("MixedDir");
  dir.Write("MixedDir/ReadMe.Txt", "found");
  EXPECT_EQ(ReadAll("mixeddir\\README.TXT"), "found");
  EXPECT_EQ(ReadAll("MIXEDDIR\\readme.txt"), "found");
  // A new file in a case-blind directory keeps the case it was given.
  dos.Close(CreateWith("MIXEDDIR\\NewFile.Dat", "new"));
  EXPECT_TRUE(dir.Exists("MixedDir/NewFile.Dat"));
  // Create on an existing name in other case reuses the host file.
  dos.Close(CreateWith("mixeddir\\readme.TXT", "over"));
  EXPECT_EQ(dir.Read("MixedDir/ReadMe.Txt"), "over");
  // On a case-sensitive host a second file beside ReadMe.Txt would show up here.
  EXPECT_FALSE(dir.Exists("MixedDir/readme.TXT"));
}

TEST_F(DosFixture, AShiftJisNameWithA5CTrailByteStaysOneCharacter) {
  // Made through the services: on the host it is the UTF-8 name.
  ASSERT_EQ(dos.MakeDirectory(N(kOmote)).code, kDosOk);
  EXPECT_TRUE(dir.Exists(kOmoteUtf8));
  // The name's bytes run 95 5C, 5C, 95 5C, then ".TXT". Only the middle 5C is a separator; a scan
  // that ignored lead bytes would split at all three.
  dos.Close(CreateWith(kOmote + "\\" + kOmote + ".TXT", "omote"));
  EXPECT_TRUE(dir.Exists(kOmoteUtf8 + "/" + kOmoteUtf8 + ".TXT"));
  EXPECT_EQ(ReadAll(kOmote + "\\" + kOmote + ".TXT"), "omote");
  EXPECT_EQ(ReadAll(kOmote + "/" + kOmote + ".txt"), "omote");
  // The search lists it with its Shift-JIS name.
  std::array<std::uint8_t, kFindRecordSize> record{};
  ASSERT_EQ(dos.FindFirst(N(kOmote + "\\*.*"), 0, record).code, kDosOk);
  EXPECT_STREQ(reinterpret_cast<char*>(&record[FindRecordLayout::kName]),
               (kOmote + ".TXT").c_str());
  // The record filled by FindFirst is passed back to go on with the search. The directory holds
  // one file, so the second step already ends it.
  EXPECT_EQ(dos.FindNext(record).code, kDosNoMoreFiles);
  // Here the directory itself is sought by its exact name, with the directory attribute asked for
  // so that it may match.
  ASSERT_EQ(dos.FindFirst(N(kOmote), kAttrDirectory, record).code, kDosOk);
  EXPECT_EQ(record[FindRecordLayout::kAttribute] & kAttrDirectory, kAttrDirectory);
}

TEST_F(DosFixture, BadNamesGiveDosErrors) {
  struct Row {
    std::string name;
    std::uint16_t code;
    const char* why;
  } rows[] = {
      {"NODIR\\FILE.TXT", kDosPathNotFound, "a missing directory"},
      {"NODIR\\DEEPER\\FILE.TXT", kDosPathNotFound, "a missing directory"},
      {"MISSING.TXT", kDosFileNotFound, "a missing file"},
      {std::string("AB\0C.TXT", 8), kDosPathNotFound, "a NUL inside"},
      {"A\x81", kDosPathNotFound, "a lead byte without its trail"},
      {"A\x81\x20.TXT", kDosPathNotFound, "a lead byte with a bad trail"},
      {"\x80.TXT", kDosPathNotFound, "a byte that is no character"},
      {"\xFD\xFE", kDosPathNotFound, "bytes that are no character"},
      {std::string(200, 'A'), kDosPathNotFound, "longer than any DOS name"},
      // 100 half-width katakana (B1h) take 300 bytes in UTF-8.
      {std::string(100, '\xB1'), kDosPathNotFound, "longer than a host component"},
      {"A*.TXT", kDosPathNotFound, "a wildcard"},
      {"", kDosPathNotFound, "no name"},
      {"C:\\", kDosPathNotFound, "a directory, not a file"},
      {"1:X.TXT", kDosPathNotFound, "a drive that is no letter"},
  };
  // Each name goes through open, create and delete in that order. MISSING.TXT is the one row that
  // changes on the way: open does not find it, create makes it, and delete then succeeds, which
  // leaves the directory empty for the check at the end.
  for (const Row& row : rows) {
    EXPECT_EQ(dos.Open(N(row.name), 0).code, row.code) << row.why;
    // A missing file is no failure for create, nor then for delete.
    std::uint16_t after_create = row.code == kDosFileNotFound ? std::uint16_t{kDosOk} : row.code;
    DosResult<std::uint16_t> h = dos.Create(N(row.name), 0);
    EXPECT_EQ(h.code, after_create) << row.why;
    if (h.ok()) dos.Close(h.value);
    EXPECT_EQ(dos.Delete(N(row.name)).code, after_create) << row.why;
  }
  // A long name only passes through fixed buffers; nothing else appeared.
  std::vector<std::string> left;
  // The host lists the directory, so a stray file would be seen even under a name that DOS cannot
  // spell.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    left.push_back(e.path().filename());
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(DosFixture, HostFailuresMapToDosCodes) {
  dir.MakeDirectory("sub");
  dir.Write("exists.txt", "e");
  dir.Write("other.txt", "o");
  // A directory exists but cannot be opened, created over or deleted as a file, so the answer is
  // access denied and not a missing file.
  EXPECT_EQ(dos.Open(N("SUB"), 0).code, kDosAccessDenied);
  EXPECT_EQ(dos.Create(N("SUB"), 0).code, kDosAccessDenied);
  EXPECT_EQ(dos.Delete(N("SUB")).code, kDosAccessDenied);
  EXPECT_EQ(dos.MakeDirectory(N("SUB")).code, kDosAccessDenied);
  EXPECT_EQ(dos.MakeDirectory(N("NODIR\\NEW")).code, kDosPathNotFound);
  EXPECT_EQ(dos.Open(N("EXISTS.TXT\\X"), 0).code, kDosPathNotFound);  // a file on the way
  // Access modes are 0 for reading, 1 for writing and 2 for both; 3 is the first value out of
  // range.
  EXPECT_EQ(dos.Open(N("EXISTS.TXT"), 3).code, kDosInvalidAccess);
  // The buffer is empty, yet the handle is still checked: a transfer of no bytes does not hide a
  // bad handle.
  EXPECT_EQ(dos.Read(1, {}).code, kDosInvalidHandle);  // standard devices are not files
  EXPECT_EQ(dos.Read(99, {}).code, kDosInvalidHandle);
  EXPECT_EQ(dos.Write(0, {}).code, kDosInvalidHandle);
  DosResult<std::uint16_t> h = dos.Open(N("EXISTS.TXT"), 0);
  ASSERT_TRUE(h.ok());
  // Origin 3 is past the three known ones and is a bad function, while a known origin that leads
  // to a position before the start of the file is a seek error.
  EXPECT_EQ(dos.Seek(h.value, 3, 0).code, kDosInvalidFunction);
  EXPECT_EQ(dos.Seek(h.value, 0, -1).code, kDosSeekError);
  std::uint8_t byte = 'x';
  // Opened for reading only.
  EXPECT_EQ(dos.Write(h.value, std::span<const std::uint8_t>(&byte, 1)).code, kDosAccessDenied);
  dos.Close(h.value);
}

TEST_F(DosFixture, TheHandleTableRunsOutWithCode4) {
  dir.Write("f.txt", "f");
  std::vector<std::uint16_t> open;
  for (;;) {
    DosResult<std::uint16_t> h = dos.Open(N("F.TXT"), 0);
    if (!h.ok()) {
      EXPECT_EQ(h.code, kDosTooManyOpenFiles);
      break;
    }
    open.push_back(h.value);
    // Ends the test if the table never reports that it is full; otherwise the loop would not stop.
    ASSERT_LT(open.size(), 100u);
  }
  // The five standard devices occupy handles 0 to 4, so that many fewer files fit.
  EXPECT_EQ(open.size(), static_cast<std::size_t>(DosHandles::kHandleCount - 5));
  dos.Close(open[3]);
  // With the table full, the slot just freed is the only one left, so the new open must return its
  // number. The number is still in the list, so the loop below closes the new file too.
  EXPECT_EQ(dos.Open(N("F.TXT"), 0).value, open[3]);  // the freed handle is given out again
  for (std::uint16_t handle : open) dos.Close(handle);
}

TEST_F(DosFixture, RenameRefusesAnExistingTarget) {
  dir.Write("old.txt", "old");
  dir.Write("taken.txt", "taken");
  dir.MakeDirectory("sub");
  // The host's own rename would silently replace the target, so the services have to refuse it
  // themselves.
  EXPECT_EQ(dos.Rename(N("OLD.TXT"), N("TAKEN.TXT")).code, kDosAccessDenied);
  EXPECT_EQ(dir.Read("taken.txt"), "taken");
  EXPECT_EQ(dos.Rename(N("NONE.TXT"), N("NEW.TXT")).code, kDosFileNotFound);
  EXPECT_EQ(dos.Rename(N("OLD.TXT"), N("NODIR\\NEW.TXT")).code, kDosPathNotFound);
  EXPECT_EQ(dos.Rename(N("OLD.TXT"), N("D:NEW.TXT")).code, kDosNotSameDevice);
  // The source is found in another case and SUB matches "sub", but the last part of the new name
  // is kept as given.
  EXPECT_EQ(dos.Rename(N("old.TXT"), N("SUB\\New.Txt")).code, kDosOk);
  EXPECT_EQ(dir.Read("sub/New.Txt"), "old");
  EXPECT_FALSE(dir.Exists("old.txt"));
}

TEST_F(DosFixture, CreateNewTakesOnlyAFreeNameAndFollowsNoLink) {
  dir.MakeDirectory("outside");
  dir.Write("taken.txt", "taken");
  // The link's target does not exist. An open that followed the link would create outside/created,
  // which the check after the loop rules out.
  ASSERT_EQ(symlink("outside/created", (dir / "DANG.TXT").c_str()), 0);
  ASSERT_EQ(symlink("outside", (dir / "DIRLINK.TXT").c_str()), 0);
  struct Case {
    const char* name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {.name = "TAKEN.TXT", .code = kDosFileExists},  // found case-blind
      {.name = "DANG.TXT", .code = kDosFileExists},
      {.name = "DIRLINK.TXT", .code = kDosFileExists},
      {.name = "OUTSIDE", .code = kDosFileExists},
      {.name = "FRESH.TXT", .code = kDosOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosResult<std::uint16_t> h = dos.CreateNew(N(c.name), 0);
    EXPECT_EQ(h.code, c.code);
    if (h.ok()) {
      EXPECT_EQ(dos.Close(h.value).code, kDosOk);
    }
  }
  EXPECT_EQ(dir.Read("taken.txt"), "taken");
  EXPECT_FALSE(dir.Exists("outside/created"));
  EXPECT_TRUE(dir.Exists("FRESH.TXT"));
}

TEST_F(DosFixture, CreateUniquePicksAFreshNameInTheDirectory) {
  dir.MakeDirectory("sub");
  std::array<std::uint8_t, kUniqueNameSize> first{};
  std::array<std::uint8_t, kUniqueNameSize> second{};
  // The name is a directory, with its closing separator; the empty name on the next line means the
  // current directory, here the drive's root, although open refuses an empty name.
  DosResult<std::uint16_t> a = dos.CreateUnique(N("SUB\\"), first);
  DosResult<std::uint16_t> b = dos.CreateUnique(N(""), second);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  const std::string first_name(reinterpret_cast<const char*>(first.data()));
  const std::string second_name(reinterpret_cast<const char*>(second.data()));
  // Two letters, six characters and ".TMP" make 12. The string is built up to the first NUL, so
  // the service must end the name with one.
  EXPECT_EQ(first_name.size(), 12u);  // "KVxxxxxx.TMP"
  EXPECT_TRUE(dir.Exists("sub/" + first_name));
  EXPECT_TRUE(dir.Exists(second_name));
  EXPECT_NE(first_name, second_name);
  dos.Close(a.value);
  dos.Close(b.value);
  std::array<std::uint8_t, kUniqueNameSize> none{};
  // A nonzero first byte shows that a failed call clears the name and does not just leave the
  // buffer alone.
  none[0] = 'x';
  EXPECT_EQ(dos.CreateUnique(N("NODIR\\"), none).code, kDosPathNotFound);
  EXPECT_EQ(none[0], 0);
}

TEST_F(DosFixture, ReplacePutsTheNewFileInTheOldOnesPlace) {
  dir.MakeDirectory("sub");
  dir.Write("outside.txt", "kept");
  dir.Write("new1", "new one");
  dir.Write("new2", "new two");
  dir.Write("new3", "new three");
  dir.Write("old.txt", "old");
  // The new file was not given this mode, so finding 0600 afterwards shows that the old file's
  // mode was carried over.
  ASSERT_EQ(chmod((dir / "old.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink("outside.txt", (dir / "LINK.TXT").c_str()), 0);
  EXPECT_EQ(dos.Replace(N("NEW1"), N("OLD.TXT")).code, kDosOk);
  EXPECT_EQ(dir.Read("old.txt"), "new one");
  EXPECT_FALSE(dir.Exists("new1"));
  // A file the user kept private stays so.
  struct stat st;
  ASSERT_EQ(stat((dir / "old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A link in the target's place is replaced, not written through.
  EXPECT_EQ(dos.Replace(N("NEW2"), N("LINK.TXT")).code, kDosOk);
  EXPECT_EQ(dir.Read("LINK.TXT"), "new two");
  EXPECT_EQ(dir.Read("outside.txt"), "kept");
  // The refusal must leave NEW3 where it was, since the next call moves it. That call also shows
  // that the target need not exist.
  EXPECT_EQ(dos.Replace(N("NEW3"), N("SUB")).code, kDosAccessDenied);
  EXPECT_EQ(dos.Replace(N("NEW3"), N("FRESH.TXT")).code, kDosOk);
  EXPECT_EQ(dir.Read("FRESH.TXT"), "new three");
}

TEST_F(DosFixture, DeviceInformationTellsDiskFilesFromTheRest) {
  dir.Write("plain.txt", "x");
  // A plain open of a FIFO for reading blocks until a writer appears, and there is none here, so a
  // blocking open would hang the test.
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool device;
  };
  const Case cases[] = {
      {.name = "PLAIN.TXT", .device = false},
      {.name = "FIFO", .device = true},  // opening it does not wait for a writer
      {.name = "\\dev\\null", .device = true},
  };
  // The fixture's drive ends at the temporary directory, so a second object maps C to the host's
  // root to reach the null device and D to the test's files. Names that begin with a backslash get
  // C: in front, the others D:.
  PosixDos root{machine, {DriveMapping{'C', "/"}, DriveMapping{'D', dir.path()}}, {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name =
        c.name[0] == '\\' ? std::string("C:") + c.name : std::string("D:") + c.name;
    DosResult<std::uint16_t> h = root.Open(N(name), 0);
    ASSERT_TRUE(h.ok());
    DosResult<bool> device = root.IsDevice(h.value);
    EXPECT_TRUE(device.ok());
    EXPECT_EQ(device.value, c.device);
    root.Close(h.value);
  }
  EXPECT_EQ(root.IsDevice(99).code, kDosInvalidHandle);
}

// Runs a check with the rights of an ordinary user, so that permission
// bits mean what they mean to users; as root the check runs in a child that
// gave its rights up. Returns what the check returned (0 to 255).
int AsOrdinaryUser(const test::TempDirectory& dir, int (*check)(PosixDos&), PosixDos& dos) {
  if (geteuid() != 0) return check(dos);
  // Opened to everybody so that the child can still enter and write the directory. A refused
  // delete then comes from the services and not from the directory's mode.
  chmod(dir.path().c_str(), 0777);
  pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user id is dropped, the process no longer has the right to
    // change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    // _exit runs no destructors or exit handlers, so the child does not remove the directory the
    // parent is still using. The status keeps just the low eight bits, so a check's result must
    // fit in them; 255 also marks rights that could not be dropped, and 254 a child that did not
    // exit normally.
    _exit(check(dos));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

TEST_F(DosFixture, DeleteRemovesFilesButNotReadOnlyOnes) {
  dir.Write("gone.txt", "g");
  EXPECT_EQ(dos.Delete(N("GONE.TXT")).code, kDosOk);
  EXPECT_FALSE(dir.Exists("gone.txt"));
  EXPECT_EQ(dos.Delete(N("GONE.TXT")).code, kDosFileNotFound);

  dir.Write("locked.txt", "l");
  // Mode 0444 takes away the write permission, which DOS sees as the read-only attribute. On the
  // host, deleting depends on the directory's rights and not on the file's.
  chmod((dir / "locked.txt").c_str(), 0444);
  // The directory is writable, so the host alone would let it go.
  EXPECT_EQ(AsOrdinaryUser(
                dir, [](PosixDos& d) -> int { return d.Delete(N("LOCKED.TXT")).code; }, dos),
            kDosAccessDenied);
  EXPECT_TRUE(dir.Exists("locked.txt"));
  EXPECT_EQ(AsOrdinaryUser(
                dir, [](PosixDos& d) -> int { return d.Open(N("LOCKED.TXT"), 2).code; }, dos),
            kDosAccessDenied);
  EXPECT_EQ(AsOrdinaryUser(
                dir,
                [](PosixDos& d) -> int {
                  std::array<std::uint8_t, kFindRecordSize> record{};
                  // A failed search returns 0, which cannot equal the two attribute bits expected
                  // below.
                  if (!d.FindFirst(N("LOCKED.TXT"), 0, record).ok()) return 0;
                  return record[FindRecordLayout::kAttribute];
                },
                dos),
            kAttrArchive | kAttrReadOnly);
}

// The DOS packed stamp of a host time, in local time.
FileStamp StampOf(std::time_t t) {
  // The host counts years from 1900 and months from 0, so a December in 1999 comes as 99 and 11
  // and is packed as 1999 and 12.
  std::tm tm{};
  localtime_r(&t, &tm);
  return {PackTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
          PackDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)};
}

TEST_F(DosFixture, FileStampsAreLocalTimeAndSurviveLaterWrites) {
  std::uint16_t h = CreateWith("STAMP.TXT", "a");
  // DOS packs seconds in steps of two, so an even value is needed for an exact round trip; 31
  // would come back as 30.
  FileStamp stamp{PackTime(13, 45, 30), PackDate(1999, 12, 31)};
  ASSERT_EQ(dos.SetFileStamp(h, stamp).code, kDosOk);
  DosResult<FileStamp> got = dos.GetFileStamp(h);
  EXPECT_EQ(got.value.time, stamp.time);
  EXPECT_EQ(got.value.date, stamp.date);
  // Written after the time was set: the close puts the time back.
  std::uint8_t more[] = {'b', 'c'};
  // The write makes the host update the modification time, so the stamp set above survives only if
  // the close sets it again. The host file is therefore examined after the close.
  dos.Write(h, more);
  ASSERT_EQ(dos.Close(h).code, kDosOk);
  struct stat st;
  ASSERT_EQ(stat((dir / "STAMP.TXT").c_str(), &st), 0);
  FileStamp host = StampOf(st.st_mtime);
  EXPECT_EQ(host.time, stamp.time);
  EXPECT_EQ(host.date, stamp.date);
  EXPECT_EQ(dir.Read("STAMP.TXT"), "abc");
  DosStampFields f = UnpackStamp(stamp.date, stamp.time);
  EXPECT_EQ(f.year, 1999);
  EXPECT_EQ(f.month, 12);
  EXPECT_EQ(f.day, 31);
  EXPECT_EQ(f.hour, 13);
  EXPECT_EQ(f.minute, 45);
  EXPECT_EQ(f.second, 30);
  EXPECT_EQ(dos.GetFileStamp(h).code, kDosInvalidHandle);
}

// Lowers the soft file size limit for one scope.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so keep the scope small. Lowering just the soft value
  // leaves the hard one in place, which lets the destructor raise it again. A write that begins at
  // the limit fails and also raises SIGXFSZ, which ends the process unless it is ignored or
  // handled.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(DosFixture, AFileSizeLimitEndsAWriteShortButSuccessful) {
  DosResult<std::uint16_t> h = dos.Create(N("FULL.BIN"), 0);
  ASSERT_TRUE(h.ok());
  std::vector<std::uint8_t> data(100, 'z');
  DosResult<std::uint16_t> n;
  {
    FileSizeLimit limit(40);
    n = dos.Write(h.value, data);
  }
  EXPECT_EQ(n.code, kDosOk);
  // The code says success although 60 of the 100 bytes were not written. A caller has to compare
  // the count with what it asked for to notice a full disk.
  EXPECT_EQ(n.value, 40);
  dos.Close(h.value);
  EXPECT_EQ(dir.Read("FULL.BIN").size(), 40u);
}

TEST_F(DosFixture, TheLastFailureKeepsTheHostsReason) {
  EXPECT_EQ(dos.LastFailure(), "");
  EXPECT_EQ(dos.Open(N("NONE.TXT"), 0).code, kDosFileNotFound);
  EXPECT_EQ(dos.LastFailure(), "No such file or directory");
  DosResult<std::uint16_t> h = dos.Create(N("FULL.BIN"), 0);
  ASSERT_TRUE(h.ok());
  std::vector<std::uint8_t> data(100, 'z');
  {
    FileSizeLimit limit(40);
    EXPECT_EQ(dos.Write(h.value, data).value, 40);
  }
  // The short write returned success, so this text is the way to learn why it stopped.
  EXPECT_EQ(dos.LastFailure(), "File too large");
  dos.Close(h.value);
  // A call DOS itself refuses leaves no stale reason behind.
  EXPECT_EQ(dos.Open(N("BAD*.TXT"), 0).code, kDosPathNotFound);
  EXPECT_EQ(dos.LastFailure(), "");
}

TEST_F(DosFixture, FreeSpaceCountsIn16BitClusters) {
  // Drive 0 is the current one and letters count from 1, so 3 is C and 27 is the first number past
  // Z.
  DosResult<DiskSpace> space = dos.FreeSpace(0);
  ASSERT_TRUE(space.ok());
  EXPECT_EQ(space.value.bytes_per_sector, 512);
  EXPECT_GE(space.value.sectors_per_cluster, 1);
  EXPECT_GT(space.value.total_clusters, 0);
  EXPECT_LE(space.value.free_clusters, space.value.total_clusters);
  EXPECT_TRUE(dos.FreeSpace(3).ok());  // C, the same directory
  EXPECT_EQ(dos.FreeSpace(27).code, kDosInvalidDrive);
}

TEST(PosixDosTail, ArgumentsBecomeTheCommandTail) {
  struct Row {
    std::vector<std::string> arguments;
    std::string tail;
  } rows[] = {
      {{}, ""},
      {{"PROG"}, "PROG"},
      {{"A", "B C"}, "A B C"},
      {{kOmoteUtf8 + ".PRG"}, kOmote + ".PRG"},  // UTF-8 in, Shift-JIS out
      {{"\xF0\x9F\x98\x80"
        "X"},
       "?X"},                                                         // no Shift-JIS form
      {{std::string(200, 'L')}, std::string(126, 'L')},               // cut to fit with its CR
      {{std::string(125, 'L') + kOmoteUtf8}, std::string(125, 'L')},  // never half a pair
  };
  FakeClock clock;
  Machine machine{clock};
  for (const Row& row : rows) {
    // The arguments are joined by single spaces. The 128 bytes hold a length byte, at most 126
    // bytes of text and a CR. After 125 letters a two-byte character would need 127, so it is
    // dropped whole and the length stays 125.
    PosixDos dos(machine, {}, row.arguments);
    std::span<const std::uint8_t, 128> tail = dos.CommandTail();
    ASSERT_EQ(tail[0], row.tail.size()) << row.tail;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tail[1]), tail[0]), row.tail);
    // The CR follows the text and is not counted in the length; with 126 bytes of text it falls on
    // the last byte of the block.
    EXPECT_EQ(tail[1 + tail[0]], '\r');
  }
}

TEST(PosixDosMachine, ClockVectorsAndTables) {
  FakeClock clock;
  Machine machine{clock};
  PosixDos dos(machine, {}, {});

  std::span<const std::uint8_t> lead = dos.LeadByteTable();
  // Pairs give the first and last byte of each lead byte range, 81 to 9F and E0 to FC, and a pair
  // of zeros ends the table.
  EXPECT_EQ(std::vector<std::uint8_t>(lead.begin(), lead.end()),
            (std::vector<std::uint8_t>{0x81, 0x9F, 0xE0, 0xFC, 0, 0}));

  // Static, so that the lambda can use it without a capture; a lambda with a capture would not
  // convert to a plain function pointer.
  static int calls = 0;
  InterruptVector v{[](void*) { ++calls; }, &calls};
  dos.SetVector(0x0C, v);
  EXPECT_EQ(dos.GetVector(0x0C), v);
  // Set through the services and read from the machine: both must see the same vector.
  EXPECT_EQ(machine.GetVector(0x0C), v);

  Nanos before = clock.Now();
  // The argument is in microseconds, so this waits 250 ms; the checks allow less than 10 ms beyond
  // that.
  dos.Wait(250'000);
  EXPECT_GE(clock.Now() - before, 250 * kMilli);
  EXPECT_LT(clock.Now() - before, 260 * kMilli);

  // The hundredths move in clock ticks: two reads a tick apart differ by 5 or 6.
  DosTime a = dos.Time();
  clock.Advance(kTickNanos);
  DosTime b = dos.Time();
  // Adding 100 before the remainder handles the wrap at a full second: from 98 to 3 gives (3 - 98
  // + 100) % 100 = 5.
  int step = (b.hundredths - a.hundredths + 100) % 100;
  EXPECT_TRUE(step == 5 || step == 6) << step;
  EXPECT_GE(dos.Date().year, 2001);
}

}  // namespace
}  // namespace kvt::host
