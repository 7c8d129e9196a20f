/*
 * Tests ReplaceFile, ReadRegularFile and IsOwnEntry against file system cases. These cover the
 * access rights of replaced files and the refusal of anything that is not a regular file. They
 * also cover links followed only to the user's own files, failures that leave the old file intact,
 * and the cleanup of temporaries left by a killed save. The last cases are a folder name swapped
 * during saves and reads racing with saves. Helpers read, write and list files, turn ReplaceFile's
 * refusal into its message, and run work in a forked child that first switches to an unprivileged
 * user when running as the superuser. Tests that must give files to another user run only as the
 * superuser and skip otherwise; the races use forked processes, pipes, inotify and a flag in
 * shared memory.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/unitSafeFiles.h"
#include "tests/model/tempFolder.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// The user and group id that files are handed to and that a superuser child switches to.
constexpr uid_t kNobody = 65534;

std::string ReadFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& name, const std::string& bytes)
{
    // Creates or truncates the file and writes the bytes; errors are not reported.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    // Only names are collected, so a test can compare a folder's listing as a set, leftover
    // temporary files included.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

unsigned Mode(const std::string& name)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(name.c_str(), &status), 0) << name;
    // Keeps the permission bits along with the set-id and sticky bits, and drops the file type.
    return status.st_mode & 07777;
}

// What ReplaceFile says when it refuses, or "" when it replaced.
std::string Refusal(const std::string& name, const std::string& bytes,
                    TFileAccess access = TFileAccess::KeepExisting)
{
    try {
        ReplaceFile(name, bytes, access);
        return "";
    } catch (const TSafeFileError& failure) {
        // The tests compare this message, so each reason string is checked exactly.
        return failure.what();
    }
}

// Runs body in a child process and hands back what it returned ("" for success). As the
// superuser, who may write anything, the child first becomes an ordinary user, so that a
// read-only folder or file is one for it too.
std::string InChild(const std::function<std::string()>& body)
{
    int channel[2] = {-1, -1};
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    // The child closes the read end and writes its answer to the pipe. _exit then ends it without
    // running exit handlers or test teardown inherited from the parent.
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        // The group is changed before the user, because after setuid the process could no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            answer = "cannot leave the superuser";
        } else {
            answer = body();
        }
        (void)!::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[256];
    // Reads until end of file, which comes when the child's write end closes at its exit. The
    // parent closed its own copy of that end first so that end of file can come.
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    // The child is waited for so that no zombie remains; its exit status is not used.
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

// A folder the unprivileged child of InChild may use as its own.
void HandToChild(const std::string& path)
{
    if (::geteuid() == 0) {
        // Hands the path over only when running as the superuser; otherwise the child runs as the
        // current user, who already owns it.
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
}

// A flag that processes forked after its creation see change: how a test stops its racers.
class TSharedFlag
{
public:
    // The atomic lives in an anonymous shared mapping, so a child forked afterwards shares the
    // same memory rather than a copy.
    TSharedFlag()
        : Flag(static_cast<std::atomic<bool>*>(::mmap(nullptr, sizeof(std::atomic<bool>),
                                                      PROT_READ | PROT_WRITE,
                                                      MAP_SHARED | MAP_ANONYMOUS, -1, 0)))
    {
        if (Flag == MAP_FAILED) {
            throw std::runtime_error("no shared memory");
        }
        // Placement new constructs the atomic in the mapped bytes before any use.
        new (Flag) std::atomic<bool>(false);
    }
    ~TSharedFlag() { ::munmap(Flag, sizeof(std::atomic<bool>)); }
    TSharedFlag(const TSharedFlag&) = delete;
    TSharedFlag& operator=(const TSharedFlag&) = delete;

    [[nodiscard]] bool IsSet() const { return Flag->load(); }
    void Set() const { Flag->store(true); }

private:
    std::atomic<bool>* Flag;
};

TEST(ReplaceFile, WritesWholeFilesWithTheAccessAsked)
{
    const TTempFolder folder;
    const std::string name = folder.File("passwords.txt");
    // A fixed umask of 022 makes the expected 0644 of a new file independent of the caller's
    // setting. The old mask is put back before the last check.
    const mode_t mask = ::umask(022);
    ReplaceFile(name, "new\r\n", TFileAccess::KeepExisting);
    EXPECT_EQ(ReadFile(name), "new\r\n");
    EXPECT_EQ(Mode(name), 0644u);  // a new file: the usual rights

    ::chmod(name.c_str(), 0640);
    // KeepExisting keeps the 0640 set above, even though the new contents are empty.
    ReplaceFile(name, "", TFileAccess::KeepExisting);
    EXPECT_EQ(ReadFile(name), "");
    EXPECT_EQ(Mode(name), 0640u);

    // OwnerOnly narrows an existing 0640 file to 0600.
    ReplaceFile(name, "secret\r\n", TFileAccess::OwnerOnly);
    EXPECT_EQ(ReadFile(name), "secret\r\n");
    EXPECT_EQ(Mode(name), 0600u);
    ::umask(mask);
    // Only the target remains, so no temporary file outlives a successful save.
    EXPECT_EQ(Entries(folder.File("")), std::set<std::string>{"passwords.txt"});
}

TEST(ReplaceFile, WritesNothingInPlaceOfAnythingButARegularFile)
{
    const TTempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    fs::create_directory(folder.File("folder"));
    // A bound Unix socket leaves a socket entry in the folder; its name must fit sun_path together
    // with the terminating zero.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketName = folder.File("socket");
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketName.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Links that a save at exit once followed blindly: to a FIFO stands here for a device.
    fs::create_symlink(folder.File("fifo"), folder.File("to-fifo"));
    fs::create_symlink(folder.File("folder"), folder.File("to-folder"));
    fs::create_symlink(folder.File("gone"), folder.File("to-missing"));
    // The listing before the refusals: nothing may be added, removed or replaced afterwards.
    const std::set<std::string> before = Entries(folder.File(""));

    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fifo", "Not a regular file"},      {"folder", "Not a regular file"},
        {"socket", "Not a regular file"},    {"to-fifo", "Not a regular file"},
        {"to-folder", "Not a regular file"}, {"to-missing", "A link to a missing file"},
    };
    for (const auto& c : cases) {
        for (const TFileAccess access : {TFileAccess::KeepExisting, TFileAccess::OwnerOnly}) {
            // Both access modes must give the same reason, and the listing check below shows that
            // no refusal left anything behind.
            EXPECT_EQ(Refusal(folder.File(c.name), "x", access), c.reason) << c.name;
        }
    }
    EXPECT_EQ(Entries(folder.File("")), before);
    EXPECT_TRUE(fs::is_fifo(folder.File("fifo")));
    // The folder still holds no entries, so nothing was written into it.
    EXPECT_TRUE(fs::is_empty(folder.File("folder")));
    // The dangling link's target must not be created.
    EXPECT_FALSE(fs::exists(folder.File("gone")));
    ::close(listener);
}

TEST(ReplaceFile, FollowsALinkToAFileOfItsOwnAndKeepsTheLink)
{
    const TTempFolder folder;
    fs::create_directory(folder.File("dotfiles"));
    const std::string real = folder.File("dotfiles/config.dat");
    WriteFile(real, "old");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, folder.File("config.dat"));

    // Saving through the link writes the target, keeps the name as a link and keeps the target's
    // 0640.
    ReplaceFile(folder.File("config.dat"), "new", TFileAccess::KeepExisting);
    EXPECT_TRUE(fs::is_symlink(folder.File("config.dat")));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(Mode(real), 0640u);
    // No temporary file is left beside the target.
    EXPECT_EQ(Entries(folder.File("dotfiles")), std::set<std::string>{"config.dat"});

    // Relative links, a chain of them, and a folder that is a link: each read from where the
    // link lies.
    fs::create_symlink("dotfiles", folder.File("settings"));
    fs::create_symlink("config.dat", folder.File("again.dat"));
    fs::create_symlink("../again.dat", folder.File("dotfiles/chained.dat"));
    // Each save writes its own name as the contents, so the read that follows shows that this very
    // save reached the target.
    for (const char* name : {"settings/config.dat", "again.dat", "dotfiles/chained.dat"}) {
        ReplaceFile(folder.File(name), name, TFileAccess::KeepExisting);
        EXPECT_EQ(ReadFile(real), name);
        // ReadRegularFile follows the same links to the same file, and IsOwnEntry holds for each
        // name.
        EXPECT_EQ(ReadRegularFile(folder.File(name), 100), name);
        EXPECT_TRUE(IsOwnEntry(folder.File(name)));
    }
    // Only the target and the chained link remain in dotfiles, so the saves left no temporaries
    // there.
    EXPECT_EQ(Entries(folder.File("dotfiles")),
              (std::set<std::string>{"config.dat", "chained.dat"}));
    EXPECT_EQ(Entries(folder.File("")),
              (std::set<std::string>{"again.dat", "config.dat", "dotfiles", "settings"}));
}

TEST(ReplaceFile, LeavesFilesOfOtherUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file away";
    }
    // The superuser saving through a link somebody planted must not overwrite its target.
    const TTempFolder folder;
    const std::string victim = folder.File("victim");
    WriteFile(victim, "theirs");
    ASSERT_EQ(::chown(victim.c_str(), kNobody, kNobody), 0);
    fs::create_symlink(victim, folder.File("config.dat"));
    // The other user's file is refused with the same reason whether it is reached through the link
    // or by its own name, and under either access mode.
    EXPECT_EQ(Refusal(folder.File("config.dat"), "mine"), "Owned by another user");
    EXPECT_EQ(Refusal(victim, "mine", TFileAccess::OwnerOnly), "Owned by another user");
    EXPECT_EQ(ReadFile(victim), "theirs");
    // Nothing was added beside the file or the link.
    EXPECT_EQ(Entries(folder.File("")), (std::set<std::string>{"config.dat", "victim"}));
}

TEST(ReplaceFile, KeepsTheGroupOfTheReplacedFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file any group";
    }
    const TTempFolder folder;
    const std::string name = folder.File("shared.txt");
    WriteFile(name, "old");
    // The file is owned by root but belongs to group kNobody, so the replacement must carry the
    // old file's group over.
    ASSERT_EQ(::chown(name.c_str(), 0, kNobody), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    for (const TFileAccess access : {TFileAccess::KeepExisting, TFileAccess::OwnerOnly}) {
        ReplaceFile(name, "new", access);
        struct stat status
        {
        };
        ASSERT_EQ(::stat(name.c_str(), &status), 0);
        EXPECT_EQ(status.st_gid, kNobody);
        // The group is kept under both modes; only the rights differ, 0600 for OwnerOnly and the
        // old 0640 otherwise.
        EXPECT_EQ(status.st_mode & 0777, access == TFileAccess::OwnerOnly ? 0600u : 0640u);
    }
}

TEST(ReplaceFile, FailedSaveLeavesTheOldFileAndSaysWhy)
{
    const TTempFolder folder;
    const std::string locked = folder.File("locked");
    fs::create_directory(locked);
    WriteFile(locked + "/passwords.txt", "old\r\n");
    const std::string open = folder.File("open");
    fs::create_directory(open);
    WriteFile(open + "/read-only.txt", "old\r\n");
    for (const std::string& path :
         {locked, locked + "/passwords.txt", open, open + "/read-only.txt"}) {
        // As superuser, the folders and files go to kNobody so the child owns them; the chmod
        // calls below then restrict the child as their owner.
        HandToChild(path);
    }
    ::chmod(locked.c_str(), 0555);
    ::chmod((open + "/read-only.txt").c_str(), 0444);

    // The messages are the system's error strings, so they are compared with strerror rather than
    // fixed text.
    const std::string permissionDenied = std::strerror(EACCES);
    EXPECT_EQ(InChild([&] { return Refusal(locked + "/passwords.txt", "new"); }), permissionDenied);
    // The folder allows new files, yet the save is refused because the file itself is read-only.
    EXPECT_EQ(InChild([&] { return Refusal(open + "/read-only.txt", "new"); }), permissionDenied);
    // A full disk, as the writer meets it: the write itself fails part way.
    const std::string full = InChild([&] {
        // With SIGXFSZ ignored, a write past the 4096-byte file size limit fails with EFBIG
        // instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return Refusal(open + "/big.txt", std::string(65536, 'x'));
    });
    EXPECT_EQ(full, std::strerror(EFBIG));

    // After all three failures, each old file is unchanged and neither folder holds a leftover
    // temporary.
    EXPECT_EQ(ReadFile(locked + "/passwords.txt"), "old\r\n");
    EXPECT_EQ(ReadFile(open + "/read-only.txt"), "old\r\n");
    EXPECT_EQ(Entries(locked), std::set<std::string>{"passwords.txt"});
    EXPECT_EQ(Entries(open), std::set<std::string>{"read-only.txt"});
    ::chmod(locked.c_str(), 0755);
}

TEST(ReplaceFile, NextSaveRemovesWhatAKilledSaveLeft)
{
    const TTempFolder folder;
    const std::string name = folder.File("config.dat");
    WriteFile(name, "old");

    // Killed part way through writing: the file size limit ends it by a signal.
    const pid_t child = ::fork();
    if (child == 0) {
        // No core file may appear in the folder when the signal kills the child, because the
        // listing below counts entries.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // SIGXFSZ at its default action kills the child in the middle of the write, so no cleanup
        // inside the save can run.
        std::signal(SIGXFSZ, SIG_DFL);
        (void)Refusal(name, std::string(65536, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    std::set<std::string> left = Entries(folder.File(""));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.erase("config.dat"), 1u);
    // The leftover temporary is named after the target, followed by .tmp, the killed child's
    // process id, a dash and further characters.
    EXPECT_TRUE(left.begin()->starts_with("config.dat.tmp" + std::to_string(child) + "-"))
        << *left.begin();
    // The killed save left the target untouched.
    EXPECT_EQ(ReadFile(name), "old");

    // A save still in progress holds its temporary locked; names of other shapes are not ours.
    const std::string busy = folder.File("config.dat.tmp1-1");
    WriteFile(busy, "busy");
    const int busyFile = ::open(busy.c_str(), O_RDONLY);
    // The lock stays held across the save below, until the descriptor is closed at the end of the
    // test.
    ASSERT_EQ(::flock(busyFile, LOCK_EX), 0);
    // Each of these names either differs in shape from the killed save's leftover or belongs to
    // another target, and each must survive the save.
    for (const char* other : {"config.dat.tmp", "config.dat.tmp12", "config.dat.tmp1-x",
                              "config.dat.tmpnotes", "other.dat.tmp1-1"}) {
        WriteFile(folder.File(other), "keep");
    }
    // A link that carries a temporary's name must be kept as well.
    fs::create_symlink(folder.File("config.dat"), folder.File("config.dat.tmp2-2"));

    ReplaceFile(name, "new", TFileAccess::KeepExisting);
    EXPECT_EQ(ReadFile(name), "new");
    // Of all the entries, only the killed child's temporary is gone.
    EXPECT_EQ(Entries(folder.File("")),
              (std::set<std::string>{"config.dat", "config.dat.tmp1-1", "config.dat.tmp",
                                     "config.dat.tmp12", "config.dat.tmp1-x", "config.dat.tmpnotes",
                                     "other.dat.tmp1-1", "config.dat.tmp2-2"}));
    ::close(busyFile);
}

TEST(ReplaceFile, FollowsNoLinkThatAnotherUserPlanted)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a link away";
    }
    // A shared sticky folder: somebody else's link there points at this user's own file.
    const TTempFolder folder;
    // Sticky and writable by everyone, like a shared temporary folder: anyone may create an entry
    // there, but only its owner may remove it.
    ASSERT_EQ(::chmod(folder.File("").c_str(), 01777), 0);
    const std::string own = folder.File("bashrc");
    WriteFile(own, "export PATH\n");
    const std::string planted = folder.File("config.dat");
    fs::create_symlink(own, planted);
    // lchown changes the link itself, not its target, so the link belongs to the other user while
    // the target stays the superuser's.
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);

    // The link's own owner decides, even though the file it points at belongs to the saver.
    EXPECT_EQ(Refusal(planted, "Length=8\r\n"), "A link owned by another user");
    EXPECT_EQ(Refusal(planted, "Length=8\r\n", TFileAccess::OwnerOnly),
              "A link owned by another user");
    EXPECT_THROW((void)ReadRegularFile(planted, 100), TSafeFileError);
    // IsOwnEntry judges the entry under the name itself: false for the other user's link, true for
    // the user's own file.
    EXPECT_FALSE(IsOwnEntry(planted));
    EXPECT_TRUE(IsOwnEntry(own));
    EXPECT_EQ(ReadFile(own), "export PATH\n");
    EXPECT_EQ(Entries(folder.File("")), (std::set<std::string>{"bashrc", "config.dat"}));
}

// A save must touch nothing outside the folder it looked at, however the folder's name is
// swapped for a link of the same user to another folder in the middle of it. The racer swaps
// as soon as a save opens the folder (the many files make the listing of leftovers long), and
// swaps back once anything happens in the other folder.
TEST(ReplaceFile, AFolderSwappedForALinkDuringSavesLeavesTheOtherFolderAlone)
{
    const bool superuser = ::geteuid() == 0;
    // As superuser, the saves run as kNobody in a child; otherwise they run as the current user.
    const uid_t saver = superuser ? kNobody : ::geteuid();
    const TTempFolder folder;
    const std::string settings = folder.File("settings");
    const std::string decoy = folder.File("decoy");
    const std::string link = folder.File("link");
    fs::create_directory(settings);
    fs::create_directory(decoy);
    WriteFile(settings + "/config.dat", "mine");
    WriteFile(settings + "/other.dat", "mine");
    // The many empty files make the folder slow to list, which widens the time the racer has to
    // swap.
    for (int filler = 0; filler < 2000; ++filler) {
        WriteFile(settings + "/filler" + std::to_string(filler), "");
    }
    // A FIFO stands for a device; beside it a file of another user, when there is one.
    ASSERT_EQ(::mkfifo((decoy + "/config.dat").c_str(), 0600), 0);
    // This file is not handed to the child, so as superuser it stays root's, a file of another
    // user to the saver.
    WriteFile(decoy + "/other.dat", "root's");
    fs::create_symlink(decoy, link);
    for (const std::string& path :
         {settings, settings + "/config.dat", settings + "/other.dat", decoy}) {
        HandToChild(path);
    }
    // The link belongs to the saver, so its owner alone gives no reason to refuse following it.
    ASSERT_EQ(::lchown(link.c_str(), saver, saver), 0);
    struct stat fifoBefore
    {
    };
    ASSERT_EQ(::lstat((decoy + "/config.dat").c_str(), &fifoBefore), 0);
    // Kept for comparison: the FIFO must keep the same inode and the decoy's listing must stay
    // unchanged.
    const std::set<std::string> decoyBefore = Entries(decoy);

    // Two exchanges check that the file system supports RENAME_EXCHANGE and leave the names as
    // they were.
    for (int swap = 0; swap < 2; ++swap) {
        if (::renameat2(AT_FDCWD, settings.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) {
            GTEST_SKIP() << "this file system cannot swap two names: " << std::strerror(errno);
        }
    }

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // This watch fires whenever anything opens the real folder; its descriptor is kept to tell its
    // events from the decoy's.
    const int real = ::inotify_add_watch(watch, settings.c_str(), IN_OPEN);
    ASSERT_GE(::inotify_add_watch(watch, decoy.c_str(), IN_ALL_EVENTS), 0);
    int done[2] = {-1, -1};
    ASSERT_EQ(::pipe(done), 0);
    const pid_t racer = ::fork();
    if (racer == 0) {
        ::close(done[1]);
        bool swapped = false;
        pollfd waits[2] = {{watch, POLLIN, 0}, {done[0], POLLIN, 0}};
        // The racer runs until the parent closes the write end of done, which makes the read end
        // readable or hung up.
        while (::poll(waits, 2, -1) >= 0 && (waits[1].revents & (POLLIN | POLLHUP)) == 0) {
            alignas(inotify_event) char events[4096];
            const ssize_t length = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                // An event on the real folder while unswapped swaps settings for the link; any
                // decoy event while swapped swaps them back.
                if ((event->wd == real) != swapped) {
                    swapped = !swapped;
                    (void)::renameat2(AT_FDCWD, settings.c_str(), AT_FDCWD, link.c_str(),
                                      RENAME_EXCHANGE);
                }
                // Events have variable length: each is the header plus len bytes of name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::_exit(0);
    }
    ::close(done[0]);
    const std::string answer = InChild([&] {
        for (int round = 0; round < 100; ++round) {
            (void)Refusal(settings + "/config.dat", "save " + std::to_string(round));
            // other.dat in the decoy belongs to another user only under the superuser, so only
            // then is saving it a meaningful case.
            if (superuser) {
                (void)Refusal(settings + "/other.dat", "save " + std::to_string(round));
            }
        }
        return std::string();
    });
    ::close(done[1]);
    int status = 0;
    // Closing done above ends the racer, which is reaped here before the checks.
    ASSERT_EQ(::waitpid(racer, &status, 0), racer);
    ::close(watch);
    // The saves' refusals are ignored; the child only has to run to its end.
    EXPECT_EQ(answer, "");

    struct stat fifoAfter
    {
    };
    ASSERT_EQ(::lstat((decoy + "/config.dat").c_str(), &fifoAfter), 0);
    EXPECT_TRUE(S_ISFIFO(fifoAfter.st_mode));
    // Same inode and still a FIFO: no save replaced the decoy's config.dat or wrote to it.
    EXPECT_EQ(fifoAfter.st_ino, fifoBefore.st_ino);
    EXPECT_EQ(Entries(decoy), decoyBefore);
    EXPECT_EQ(ReadFile(decoy + "/other.dat"), "root's");
}

TEST(ReadRegularFile, ReadsRegularFilesOnlyAndWithinTheBound)
{
    const TTempFolder folder;
    WriteFile(folder.File("four"), "abcd");
    fs::create_symlink(folder.File("four"), folder.File("to-four"));
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    fs::create_symlink(folder.File("fifo"), folder.File("to-fifo"));
    fs::create_directory(folder.File("folder"));

    // A maximum size equal to the file's length is allowed.
    EXPECT_EQ(ReadRegularFile(folder.File("four"), 4), "abcd");
    EXPECT_EQ(ReadRegularFile(folder.File("to-four"), 100), "abcd");
    // A bound of 3 on a 4-byte file gives EFBIG and a missing file gives ENOENT. Non-regular files
    // are refused without being opened, also when reached through a link.
    const struct
    {
        const char* name;
        std::int64_t maxSize;
        std::string reason;
    } refused[] = {
        {"four", 3, std::strerror(EFBIG)},
        {"fifo", 100, "Not a regular file"},  // would wait for a writer if it were opened
        {"to-fifo", 100, "Not a regular file"},
        {"folder", 100, "Not a regular file"},
        {"missing", 100, std::strerror(ENOENT)},
    };
    for (const auto& c : refused) {
        try {
            (void)ReadRegularFile(folder.File(c.name), c.maxSize);
            ADD_FAILURE() << c.name << " was read";
        } catch (const TSafeFileError& failure) {
            EXPECT_EQ(failure.what(), c.reason) << c.name;
        }
    }
}

TEST(ReadRegularFile, AFileReplacedWhileItIsOpenedReadsWhole)
{
    const TTempFolder folder;
    const std::string name = folder.File("config.dat");
    // The two versions differ in length and letter, so a read that mixes them or is cut short
    // counts as torn.
    const std::string versions[] = {std::string(1000, 'a'), std::string(3000, 'b')};
    WriteFile(name, versions[0]);

    const TSharedFlag stop;
    pid_t savers[2] = {};
    for (int saver = 0; saver < 2; ++saver) {
        savers[saver] = ::fork();
        // Each child saves its own version in a loop until the shared flag is set.
        if (savers[saver] == 0) {
            while (!stop.IsSet()) {
                (void)Refusal(name, versions[saver]);
            }
            ::_exit(0);
        }
    }
    int failed = 0;
    int torn = 0;
    for (int load = 0; load < 3000; ++load) {
        try {
            const std::string bytes = ReadRegularFile(name, 4096);
            // Every read must give one whole version, never a mix.
            torn += bytes != versions[0] && bytes != versions[1] ? 1 : 0;
        } catch (const TSafeFileError&) {
            ++failed;
        }
    }
    // The flag stops both savers, which are reaped before the counts are checked.
    stop.Set();
    for (const pid_t saver : savers) {
        int status = 0;
        EXPECT_EQ(::waitpid(saver, &status, 0), saver);
    }
    // Neither a failed read nor a torn one is allowed.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace kestrix
