// Whole-file reading and writing, and the per-user settings folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "LogCapture.h"
#include "IrregularFiles.h"
#include "TiedChild.h"
#include "platform/platform.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// How a write of 100000 bytes ended in a tied child whose files may not grow
// past 4096 bytes, as on a disk that fills up halfway (a limit only a child
// can afford to set).
enum class CutShort { failedAsFull, written, failedOtherwise, killed, died };

// `write` is writeWholeFile or writeNewFile. Past the limit write() fails
// with EFBIG; with `kill`, the kernel kills the child there instead
// (SIGXFSZ), in the middle of the write, as a session that ends then would be.
CutShort writeCutShort(bool (*write)(std::string, std::string, std::error_code*), const std::string& file,
                       bool kill) {
    // Only the child runs the code up to _exit and lowers its own limits there; the parent goes
    // straight on to the wait, and its own file size limit stays as it was.
    const pid_t child = tied::fork();
    if (child == 0) {
        // Left at its default, SIGXFSZ ends the child with a core dump; a core limit of zero keeps
        // that dump from being written.
        struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // With SIGXFSZ ignored, the write past the limit returns EFBIG instead, and that is the
        // failedAsFull path; with `kill` the default action stays and the child dies mid-write.
        if (!kill) ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 4096 bytes, so the child cannot raise them again; 100000
        // bytes is far past that, so every write is cut short.
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::error_code error;
        // The exit status carries the outcome: 0 for a failure reported as file_too_large, 1 for
        // written, 2 for any other failure. _exit skips the gtest state the child inherited from
        // the parent.
        const bool written = write(std::string(100000, 'x'), file, &error);
        ::_exit(written ? 1 : error == std::errc::file_too_large ? 0 : 2);
    }
    int status = 0;
    // A failed fork or wait counts as died, so it can never match the result a caller expects.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return CutShort::died;
    // This is checked first because a child killed by a signal has no exit status to read.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) return CutShort::killed;
    if (!WIFEXITED(status)) return CutShort::died;
    // The exit status doubles as an index into this array: 0 gives failedAsFull, 1 written, 2
    // failedOtherwise, matching the child's codes; any status above 2 maps to died instead of
    // reading past the end.
    const CutShort ends[] = {CutShort::failedAsFull, CutShort::written, CutShort::failedOtherwise};
    return WEXITSTATUS(status) <= 2 ? ends[WEXITSTATUS(status)] : CutShort::died;
}

// Each test gets a fresh folder from makeTempFolder. The helpers read and write raw bytes without
// going through the functions under test, list the folder, and read mode bits.
class PlatformFile : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path pattern = makeTempFolder("zb-platform");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern;
    }
    void TearDown() override {
        // Some tests chmod the folder, for example to 0555. Owner rwx is added back first so that
        // remove_all can delete what is inside.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    // `name` may hold subfolders, as in "folder/keep.txt".
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Binary mode shows the bytes exactly as they are on disk, CR LF included; a missing file
    // reads as "".
    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line runs.
    static void putBytes(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Holds only the direct entries of dir_, as bare names in a set so order does not matter.
    // Tests use it to show that no temporary file was left behind.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_)) out.insert(entry.path().filename().string());
        return out;
    }
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    static unsigned modeOf(const std::string& file) {
        struct stat st;
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    fs::path dir_;
};

// Each case is written, its raw bytes are checked to show every LF stored as CR LF, and it is then
// read back with the conversion undone.
TEST_F(PlatformFile, LineEndsOnDiskAreCrLf) {
    std::string big;
    // 20000 lines of "line N\n" come to 208890 bytes: 88890 digits plus 6 other bytes per line.
    // The disk form has 20000 more bytes, 228890 in all.
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
    std::string bigOnDisk;
    for (int i = 0; i < 20000; ++i) bigOnDisk += "line " + std::to_string(i) + "\r\n";
    // text is what goes to writeWholeFile, disk the bytes expected on disk, and readBack what
    // readWholeFile must return.
    const struct {
        const char* name;
        std::string text, disk, readBack;
    } cases[] = {
        {"two lines", "a\nb", "a\r\nb", "a\nb"},
        {"empty", "", "", ""},
        {"blank lines", "\n\n", "\r\n\r\n", "\n\n"},
        {"lone CR stays", "x\ry\r", "x\ry\r", "x\ry\r"},
        // Text that already holds CR LF gains a CR, as Windows text mode does.
        {"CR LF in text", "a\r\nb", "a\r\r\nb", "a\r\nb"},
        {"utf-8 and NUL", std::string("B\xC3\xBChne\0\n", 8), std::string("B\xC3\xBChne\0\r\n", 9),
         std::string("B\xC3\xBChne\0\n", 8)},
        {"larger than a read chunk", big, bigOnDisk, big},
    };
    // Every case rewrites the same out.txt. When "empty" follows "two lines", the file must end up
    // with 0 bytes, which shows a shorter write fully replaces a longer one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("out.txt");
        ASSERT_TRUE(writeWholeFile(c.text, file));
        EXPECT_EQ(bytesOf(file), c.disk);
        // Starting from "stale" shows whether readWholeFile actually overwrote its output.
        std::string text = "stale";
        EXPECT_TRUE(readWholeFile(text, file));
        EXPECT_EQ(text, c.readBack);
        // After each write only out.txt is present, so no temporary file is left next to it.
        EXPECT_EQ(names(), std::set<std::string>{"out.txt"});
    }
}

TEST_F(PlatformFile, ReadingWhatIsNotAFileFails) {
    // This makes one of the paths name an existing directory rather than nothing at all.
    fs::create_directory(dir_ / "folder");
    for (const std::string& missing :
         {path("missing.txt"), path("no-folder/a.txt"), path("folder"), std::string()}) {
        SCOPED_TRACE(missing);
        std::string text = "stale";
        EXPECT_FALSE(readWholeFile(text, missing));
        // A failed read empties the output rather than leaving "stale" in it.
        EXPECT_EQ(text, "");
    }
}

// Only a regular file has an end: /dev/zero would fill memory, a FIFO would
// wait for a writer. Each is refused at once with a warning that says why;
// a link to a regular file is still read.
TEST_F(PlatformFile, ReadsOnlyRegularFilesAndNeverWaits) {
    using namespace irregular_files;
    Watchdog watchdog;
    // This is the regular file that cases made from kCases may point at. Its CR LF shows as "a\nb"
    // when the read succeeds.
    putBytes(path("real.zbm"), "a\r\nb");
    struct Row {
        std::string name, file;
        bool readable;
        std::string why;
    };
    // /dev/zero comes first; the remaining rows are made from kCases.
    std::vector<Row> rows = {{"/dev/zero", "/dev/zero", false, "it is a device"}};
    for (const Case& c : kCases) {
        // Names are numbered from rows.size(), so since /dev/zero is row 0 the files made become
        // special-1, special-2 and so on, each distinct.
        const std::string file = path(std::string("special-") + std::to_string(rows.size()));
        ASSERT_TRUE(make(file, c.kind, path("real.zbm"))) << c.name;
        // Only unreadable rows use the reason phrase; any kind other than folder or device is
        // expected to be reported as a pipe.
        const char* why = c.kind == Kind::folder   ? "it is a folder"
                          : c.kind == Kind::device ? "it is a device"
                                                   : "it is a pipe";
        rows.push_back({c.name, file, c.readable, why});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row means each row's warnings are checked on their own.
        LogCapture log;
        std::string text = "stale";
        EXPECT_EQ(readWholeFile(text, row.file), row.readable);
        if (row.readable) {
            EXPECT_EQ(text, "a\nb");
            // A successful read logs nothing at all.
            EXPECT_TRUE(log.entries().empty());
            continue;
        }
        EXPECT_EQ(text, "");
        // Exactly one warning is expected, naming the path and why it was refused.
        EXPECT_EQ(log.messages(OF_LOG_WARNING), std::vector<std::string>{"cannot read " + row.file + ": " +
                                                                         row.why + ", not a regular file"});
    }
}

TEST_F(PlatformFile, AFileBeyondTheLimitIsRefusedUnread) {
    // Sparse, so it takes no disk space.
    const std::string file = path("huge.zbm");
    putBytes(file, "");
    // truncate extends the empty file to one byte past kLargestWholeFile, so only the size check
    // can refuse it; the expected warning gives that limit as 1024 MiB.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(kLargestWholeFile + 1)), 0);
    LogCapture log;
    std::string text = "stale";
    EXPECT_FALSE(readWholeFile(text, file));
    EXPECT_EQ(text, "");
    EXPECT_EQ(
        log.messages(OF_LOG_WARNING),
        std::vector<std::string>{"cannot read " + file +
                                 ": it is larger than 1024 MiB, far beyond any mapping or settings file"});
}

TEST_F(PlatformFile, WritingWhereNoFileCanBeFails) {
    fs::create_directory(dir_ / "folder");
    // keep.txt shows that a failed write aimed at "folder" leaves what is inside it alone.
    putBytes(path("folder/keep.txt"), "keep");
    const std::pair<std::string, std::errc> cases[] = {
        {path("no-folder/a.txt"), std::errc::no_such_file_or_directory},
        {path("folder"), std::errc::is_a_directory},
        {std::string(), std::errc::no_such_file_or_directory},
    };
    for (const auto& [target, why] : cases) {
        SCOPED_TRACE(target);
        // The call without an error pointer must fail as well; the second call checks which code
        // is reported.
        EXPECT_FALSE(writeWholeFile("text\n", target));
        std::error_code error;
        EXPECT_FALSE(writeWholeFile("text\n", target, &error));
        EXPECT_EQ(error, std::make_error_code(why)) << error.message();
    }
    // Starting from io_error shows that a successful write clears the code rather than leaving it
    // set.
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_TRUE(writeWholeFile("text\n", path("written.txt"), &error));
    EXPECT_FALSE(error);
    fs::remove(path("written.txt"));
    // Once written.txt is removed only "folder" is left, so none of the failed writes created
    // anything.
    EXPECT_EQ(names(), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(bytesOf(path("folder/keep.txt")), "keep");
}

TEST_F(PlatformFile, ReplacingKeepsPermissions) {
    for (unsigned mode : {0600u, 0640u, 0604u, 0755u}) {
        SCOPED_TRACE(mode);
        const std::string file = path("mapping.zbm");
        // The old content is longer than the new, so any old bytes left over would show up in the
        // comparison below.
        putBytes(file, "a much longer old content that the new one must fully replace\r\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(writeWholeFile("new\n", file));
        EXPECT_EQ(bytesOf(file), "new\r\n");
        // The exact mode survives replacement, including 0604 and 0755, which no usual umask would
        // produce for a new file.
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(names(), std::set<std::string>{"mapping.zbm"});
    }
}

TEST_F(PlatformFile, NewFileModeFollowsUmask) {
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        const std::string file = path("new.txt");
        // The file is removed so each pass creates it anew, and its mode then comes from the
        // umask.
        fs::remove(file);
        mode_t previous = ::umask(mask);
        bool written = writeWholeFile("x", file);
        ::umask(previous);
        ASSERT_TRUE(written);
        // For example, 022 gives 0644, 077 gives 0600 and 002 gives 0664.
        EXPECT_EQ(modeOf(file), 0666u & ~unsigned(mask));
    }
}

TEST_F(PlatformFile, WritesThroughSymbolicLinks) {
    fs::create_directory(dir_ / "real");
    putBytes(path("real/target.txt"), "old");
    fs::create_symlink("real/target.txt", dir_ / "link.txt");
    fs::create_symlink("link.txt", dir_ / "link-to-link.txt");
    // Link targets are relative to the links' own folder; this one points at real/created.txt,
    // which does not exist yet.
    fs::create_symlink("real/created.txt", dir_ / "dangling.txt");

    ASSERT_TRUE(writeWholeFile("via link\n", path("link-to-link.txt")));
    EXPECT_EQ(bytesOf(path("real/target.txt")), "via link\r\n");
    // Writing through a dangling link creates the file it points at.
    ASSERT_TRUE(writeWholeFile("new\n", path("dangling.txt")));
    EXPECT_EQ(bytesOf(path("real/created.txt")), "new\r\n");

    for (const char* link : {"link.txt", "link-to-link.txt", "dangling.txt"})
        EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    // All three links are still links after the writes and were not replaced by regular files.
    EXPECT_EQ(names(), (std::set<std::string>{"real", "link.txt", "link-to-link.txt", "dangling.txt"}));
    std::set<std::string> real;
    for (const auto& entry : fs::directory_iterator(dir_ / "real"))
        real.insert(entry.path().filename().string());
    EXPECT_EQ(real, (std::set<std::string>{"target.txt", "created.txt"}));
}

// The disk fills up halfway through the write.
TEST_F(PlatformFile, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
    const std::string oldBytes = "old mapping\r\nstays\r\n";
    // Runs once over an existing file and once where no file exists.
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "existing file" : "new file");
        const std::string file = path("mapping.zbm");
        // Clears whatever the previous pass left behind.
        fs::remove(file);
        if (exists) putBytes(file, oldBytes);

        // The write must report file_too_large, neither succeeding nor failing in some other way.
        EXPECT_EQ(writeCutShort(writeWholeFile, file, false), CutShort::failedAsFull);
        if (exists) {
            // The old bytes are intact and mapping.zbm is the only entry, so no temporary file
            // remains.
            EXPECT_EQ(bytesOf(file), oldBytes);
            EXPECT_EQ(names(), std::set<std::string>{"mapping.zbm"});
        } else {
            // A new file cut short leaves nothing at all under its name.
            EXPECT_TRUE(names().empty());
        }
    }
}

// writeNewFile claims only a free name: whatever holds the name already is
// left as it was, and the caller is told file_exists.
TEST_F(PlatformFile, ANewFileTakesOnlyAFreeName) {
    fs::create_directory(dir_ / "folder");
    putBytes(path("folder/inside.zbm"), "inside");
    putBytes(path("taken.zbm"), "taken");
    putBytes(path("target.zbm"), "target");
    fs::create_symlink("target.zbm", dir_ / "link.zbm");
    fs::create_symlink("nowhere.zbm", dir_ / "dangling.zbm");
    // Snapshot of the folder; every failed case and every removed success must leave it exactly
    // like this.
    const std::set<std::string> before = names();
    const struct {
        const char* name;
        std::string path;
        std::errc why;  // {}: written
    } cases[] = {
        {"free name", path("new.zbm"), {}},
        {"a free name in a folder", path("folder/new.zbm"), {}},
        {"taken by a file", path("taken.zbm"), std::errc::file_exists},
        {"taken by a folder", path("folder"), std::errc::file_exists},
        {"taken by a link", path("link.zbm"), std::errc::file_exists},
        {"taken by a link to nowhere", path("dangling.zbm"), std::errc::file_exists},
        {"in a folder that does not exist", path("missing/new.zbm"), std::errc::no_such_file_or_directory},
        {"in a file", path("taken.zbm/new.zbm"), std::errc::not_a_directory},
        {"no name", "", std::errc::no_such_file_or_directory},
    };
    // With umask 027 a new file is expected at 0666 & ~027 = 0640.
    const mode_t previous = ::umask(027);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from io_error shows that a successful write clears the code.
        std::error_code error = std::make_error_code(std::errc::io_error);
        const bool written = writeNewFile("new\nmapping\n", c.path, &error);
        // A case succeeds exactly when its `why` is the empty errc{}.
        EXPECT_EQ(written, c.why == std::errc{});
        if (!written) {
            EXPECT_EQ(error, std::make_error_code(c.why)) << error.message();
        } else {
            EXPECT_FALSE(error) << error.message();
            EXPECT_EQ(bytesOf(c.path), "new\r\nmapping\r\n");
            EXPECT_EQ(modeOf(c.path), 0640u);
            // Each written file is removed so later cases, and the final comparison with `before`,
            // see the folder unchanged.
            fs::remove(c.path);
        }
    }
    ::umask(previous);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(bytesOf(path("taken.zbm")), "taken");
    EXPECT_EQ(bytesOf(path("target.zbm")), "target");
    EXPECT_EQ(bytesOf(path("folder/inside.zbm")), "inside");
    // Both links still point where they did before.
    EXPECT_EQ(fs::read_symlink(dir_ / "link.zbm"), "target.zbm");
    EXPECT_EQ(fs::read_symlink(dir_ / "dangling.zbm"), "nowhere.zbm");
    // The dangling link was not followed to create nowhere.zbm.
    EXPECT_FALSE(fs::exists(dir_ / "nowhere.zbm"));
}

// A new file is cut short: the write fails, or the writer is killed in the
// middle of it. Neither leaves a file at the name.
TEST_F(PlatformFile, ANewFileCutShortNeverHasTheName) {
    const struct {
        const char* name;
        bool killed;
    } cases[] = {{"the write fails", false}, {"killed during the write", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("recovery.zbm");
        EXPECT_EQ(writeCutShort(writeNewFile, file, c.killed),
                  c.killed ? CutShort::killed : CutShort::failedAsFull);
        // symlink_status makes even a dangling link at the name count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        // A failure cleans up; a kill may leave only a hidden temporary file.
        for (const std::string& name : names()) {
            // Only a killed writer may leave anything, and it must be a hidden name starting with
            // '.'.
            EXPECT_TRUE(c.killed && name[0] == '.') << name << " is left";
        }
        // The folder is emptied between cases, including any hidden file a kill left.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    }
}

// A folder where the user may not create files, holding a file the user may
// or may not write. The case runs in a child process as a user other than
// root where the tests run as root (root may create files anywhere); the
// child's exit status says what writeWholeFile returned (0 false, 1 true)
// plus 2 when it warned that it wrote in place.
TEST_F(PlatformFile, AFileInAFolderThatTakesNoNewFilesIsRewrittenInPlace) {
    const bool root = ::geteuid() == 0;
    // As root the child switches to uid and gid 65534; otherwise it runs as the test's own user.
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    const std::string oldBytes = "old mapping\r\nstays\r\n";
    // The other user must reach the folder: the test's own TMPDIR and the
    // folder above it are 0700. Each gets search permission for the others
    // while the test runs.
    std::vector<fs::path> opened;
    // Walks up from dir_'s parent, stopping just below the root, adding others-execute wherever it
    // is missing and recording each folder it changed.
    if (root)
        for (fs::path up = dir_.parent_path(); up != up.root_path(); up = up.parent_path())
            if ((fs::status(up).permissions() & fs::perms::others_exec) == fs::perms::none) {
                fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
                opened.push_back(up);
            }
    // Its destructor removes others-execute from exactly the recorded folders, including when an
    // ASSERT ends the test early.
    struct Restore {
        std::vector<fs::path>& folders;
        ~Restore() {
            for (const auto& f : folders) fs::permissions(f, fs::perms::others_exec, fs::perm_options::remove);
        }
    } restore{opened};
    // `written` is the expected return value and `inPlace` whether the in-place warning is
    // expected.
    const struct {
        const char* name;
        unsigned mode;
        std::string text;
        rlim_t sizeLimit;  // 0: none
        bool written;
        bool inPlace;
        std::errc why;  // of a failure
    } cases[] = {
        {"writable file", 0640, "new\n", 0, true, true, {}},
        {"longer text", 0600, std::string(5000, 'n'), 0, true, true, {}},
        {"write-only file", 0200, "new\n", 0, true, true, {}},
        {"read-only file", 0440, "new\n", 0, false, false, std::errc::permission_denied},
        {"disk full part way", 0640, std::string(100000, 'x'), 4096, false, true, std::errc::file_too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("mapping.zbm");
        // Both names from the previous case are removed, since link() below fails if its new name
        // already exists.
        fs::remove(path("other-name.zbm"));
        fs::remove(file);
        putBytes(file, oldBytes);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(file.c_str(), user, group), 0);
        // A second hard link to the same inode: if the file were replaced by a new one,
        // other-name.zbm would keep the old bytes.
        ASSERT_EQ(::link(file.c_str(), path("other-name.zbm").c_str()), 0);
        struct stat before;
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        // Leaves the folder with no write permission for the user the child runs as, so no
        // temporary file can be created beside the file.
        ASSERT_EQ(::chmod(dir_.c_str(), root ? 0755 : 0555), 0);

        pid_t child = tied::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Exit code 10 is reserved for failing to switch user; normal results stay within 0 to
            // 7.
            if (root && !tied::becomeUser(user, group)) ::_exit(10);
            // Only the disk-full case sets a size limit; SIGXFSZ is ignored so the write fails
            // with EFBIG instead of the child being killed.
            if (c.sizeLimit) {
                ::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {c.sizeLimit, c.sizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            LogCapture log;
            std::error_code error;
            const bool written = writeWholeFile(c.text, file, &error);
            bool warned = false;
            for (const std::string& m : log.messages(OF_LOG_WARNING))
                warned = warned || m == "cannot create a temporary file beside " + file +
                                            " (Permission denied): writing the file in place";
            // A success must leave the error clear; a failure must report the case's `why`.
            // Otherwise 4 is added to the exit status.
            const bool rightReason = written ? !error : error == c.why;
            ::_exit((written ? 1 : 0) + (warned ? 2 : 0) + (rightReason ? 0 : 4));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The folder is reopened before any ASSERT can end the test, so later cases can remove and
        // recreate files in it.
        ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
        ASSERT_TRUE(WIFEXITED(status)) << "child died, status " << status;
        ASSERT_NE(WEXITSTATUS(status), 10) << "cannot become user " << user;
        // For example, a writable file gives 1 + 2 = 3, a read-only file 0, and the disk-full case
        // 2.
        EXPECT_EQ(WEXITSTATUS(status), (c.written ? 1 : 0) + (c.inPlace ? 2 : 0));

        std::string expected = oldBytes;
        if (c.written) {
            expected.clear();
            // Builds the expected bytes the way writeWholeFile stores them, with each LF becoming
            // CR LF; a failed case expects the old bytes unchanged.
            for (char ch : c.text) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        EXPECT_EQ(bytesOf(file), expected);
        // The same file: its other name sees the new bytes, owner and mode stay.
        EXPECT_EQ(bytesOf(path("other-name.zbm")), expected);
        struct stat after;
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // The inode is unchanged, so the file was rewritten in place rather than replaced.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, user);
        // Only the two names are present, so no temporary file was left.
        EXPECT_EQ(names(), (std::set<std::string>{"mapping.zbm", "other-name.zbm"}));
    }
}

// SetUp saves the three variables and TearDown puts them back, unsetting those that were unset
// before.
class PlatformAppData : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) set(name, value ? value->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A nullopt value marks a variable that was unset, which keeps it apart from one set to "".
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The settings folder and the data folder, each from its own variable.
TEST_F(PlatformAppData, FollowsXdgThenHome) {
    // An empty or relative XDG value is ignored in favour of HOME plus the default folder; without
    // an absolute HOME the result is an empty path.
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/dir", "/home/u", "/x/dir/Zobrel"},
        {"/x/dir", nullptr, "/x/dir/Zobrel"},
        {nullptr, "/home/u", "/home/u/<default>/Zobrel"},
        {"", "/home/u", "/home/u/<default>/Zobrel"},
        {"relative/dir", "/home/u", "/home/u/<default>/Zobrel"},
        {nullptr, nullptr, ""},
        {nullptr, "relative-home", ""},
        {"relative/dir", "", ""},
    };
    const struct {
        const char* variable;
        const char* other;  // set to something else meanwhile, to show it is not read
        const char* defaultFolder;
        std::function<fs::path()> folder;
    } folders[] = {
        {"XDG_CONFIG_HOME", "XDG_DATA_HOME", ".config", getAppDataFolder},
        {"XDG_DATA_HOME", "XDG_CONFIG_HOME", ".local/share", getUserDataFolder},
    };
    for (const auto& f : folders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.variable) + " " + (c.xdg ? c.xdg : "(unset)") + " / " +
                         (c.home ? c.home : "(unset)"));
            set(f.variable, c.xdg);
            set(f.other, "/other");
            set("HOME", c.home);
            std::string expected = c.expected;
            // "<default>" is 9 characters long; for the data folder {nullptr, "/home/u"} becomes
            // /home/u/.local/share/Zobrel.
            if (const auto at = expected.find("<default>"); at != std::string::npos)
                expected.replace(at, 9, f.defaultFolder);
            EXPECT_EQ(f.folder(), fs::path(expected));
        }
    }
}

}  // namespace
