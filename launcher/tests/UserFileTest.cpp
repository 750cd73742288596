/*
 * Tests the user file that decides who may log in and at which level: records of scrambled name,
 * password hash and level, closed by an end mark and a check value. The texts are built by hand
 * from RecordOf and Sealed with the 14-bit hash, made in process by MakeUserFileText, or written
 * by the separate tool through RunTool, and then put to the login calls. The strong, salted hash
 * is tested alone, beside weak records, and as the replacement a weak record gets at login. Tests
 * that touch the disk create their ScratchFolders before they ask for a path.
 */
#include "core/UserFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ScratchFolders.h"
#include "core/CUserFileReader.h"
#include "core/PasswordHash.h"
#include "core/TextHash14.h"
#include "core/UserNameScrambler.h"
#include "kv/platform/Paths.h"

// POSIX leaves it to the program to declare this; RunTool hands it on so that the tool runs with
// the environment of the test process.
extern char** environ;

namespace kv::launcher {
namespace {

using test::ScratchFolders;

// Runs the user-file tool of this build with `input` as its standard input; its exit code.
std::uint32_t RunTool(std::vector<std::string> args, const std::string& input = {}) {
    // The full path goes in as argv[0] and is also what posix_spawn starts, so PATH is not
    // searched.
    args.insert(args.begin(), (kv::platform::ProgramFolder() / "orlent-users").string());
    char inputPath[] = "/tmp/orlent-users-input-XXXXXX";
    const int inputFd = ::mkstemp(inputPath);
    if (inputFd < 0 ||
        ::write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        ADD_FAILURE() << "cannot write the tool's input";
        // Outside the 0 to 255 that WEXITSTATUS can give, so a failed start cannot pass for an
        // exit code a test expects.
        return 0xFFFFFFFFu;
    }
    ::close(inputFd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the path anew and so reads from the first byte; the descriptor written above
    // would stand at the end of the data.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath, O_RDONLY, 0);
    // The pointers lead into the strings of args, which must not be changed or moved until the
    // spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument list has no count; the null pointer ends it.
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The tool reads its input to the end and stops: it cannot hang on a file.
    const bool ended = spawned == 0 && ::waitpid(pid, &status, 0) == pid;
    ::unlink(inputPath);
    // A tool killed by a signal has no exit code, so it counts as a failure here and not as a
    // refusal.
    if (!ended || !WIFEXITED(status)) {
        ADD_FAILURE() << "the tool did not run to its end";
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(WEXITSTATUS(status));
}

// Builds one old-style record: two hex digits for each byte of the scrambled name, the 14-bit
// password hash in decimal, and the level. The level is text, so that cases can pass values no
// number would give, such as an empty one or "x9".
std::string RecordOf(const std::string& name, const std::string& password,
                     const std::string& level) {
    std::string hex;
    // Two hex digits and the closing zero that snprintf writes.
    char pair[3];
    for (const char c : ScrambleUserName(name)) {
        // Where char is signed, a byte such as 0x80 would without the inner cast widen to ffffff80
        // and be cut to "ff".
        std::snprintf(pair, sizeof pair, "%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        hex += pair;
    }
    return hex + "," + std::to_string(TextHash14(password)) + "," + level + ";";
}

// Closes a list of records with the end mark and its check value.
std::string Sealed(const std::string& records) {
    // The end mark is part of the hashed text; the line break after the check value is not.
    const std::string body = records + ".";
    return body + std::to_string(TextHash14(body)) + "\r\n";
}

TEST(UserFileTest, HashStaysBelow14Bits) {
    // Long texts and bytes above 0x7F are where a sum could outgrow the limit or a signed char
    // could turn it negative.
    const std::string texts[] = {
        "", "a", "password", std::string(300, '\xff'), std::string(1000, 'z'), "\x80\x81\x82"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        EXPECT_LT(TextHash14(text), kTextHashLimit);
    }
    // The hash_not_a_number_skipped login case relies on this zero.
    EXPECT_EQ(TextHash14(""), 0);
    EXPECT_NE(TextHash14("secret"), TextHash14("Secret"));
}

TEST(UserFileTest, HashStopsAtTheFirstZeroByte) {
    // The explicit length 7 keeps the zero byte and "def" in the string; without it the literal
    // would end at "abc" and the test would prove nothing.
    EXPECT_EQ(TextHash14(std::string("abc\0def", 7)), TextHash14("abc"));
}

TEST(UserFileTest, ScramblerRoundTripsAndHidesTheName) {
    // The last name holds a zero byte and 0xFF: unlike the hash, the scrambler must carry on past
    // a zero.
    const std::string names[] = {"admin", "a", "Operator01", std::string("\x00\xff", 2)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string scrambled = ScrambleUserName(name);
        // Equal length is what ties the name limit to the field limit: 10 characters become 20 hex
        // digits, the longest field the reader takes.
        EXPECT_EQ(scrambled.size(), name.size());
        EXPECT_EQ(UnscrambleUserName(scrambled), name);
    }
    EXPECT_NE(ScrambleUserName("admin"), "admin");
}

// One login attempt against a given file text. The level counts only when the result is Accepted;
// the 0 in the refused cases is not compared.
struct LoginCase {
    const char* name;
    std::string text;
    std::string user;
    std::string password;
    LoginResult result;
    int level;
};

// Each case gets its own test instance and writes its own file, so no case sees the text of
// another.
class LoginTest : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginTest, Outcome) {
    const LoginCase& c = GetParam();
    ScratchFolders folders;
    ScratchFolders::Write(folders.UserFile(), c.text);
    const LoginOutcome outcome = CheckLogin(folders.UserFile(), c.user, c.password);
    EXPECT_EQ(outcome.result, c.result);
    if (c.result == LoginResult::Accepted) {
        EXPECT_EQ(outcome.level, c.level);
    }
}

// An intact file with a line break after each record, also used as the raw material for the
// damaged cases, which change its first digit or its check value.
const std::string kTwoUsers =
    Sealed(RecordOf("admin", "secret", "9") + "\r\n" + RecordOf("op", "pw", "2") + "\r\n");

// Damage to the file as a whole gives FileDamaged, while a bad field only drops its own record and
// the search goes on. A record matches on name and password together, so a second "admin" record
// is reached when the first has another hash, and of two full matches the first counts. The level
// is cut to 8 bits: 300 is 256 + 44 and logs in as 44. In hash_not_a_number_skipped the password
// is empty and hashes to 0, so an "x" read as 0 would wrongly match.
INSTANTIATE_TEST_SUITE_P(
    UserFile, LoginTest,
    ::testing::Values(
        LoginCase{"first_user", kTwoUsers, "admin", "secret", LoginResult::Accepted, 9},
        LoginCase{"second_user", kTwoUsers, "op", "pw", LoginResult::Accepted, 2},
        LoginCase{"wrong_password", kTwoUsers, "admin", "Secret", LoginResult::NoSuchUser, 0},
        LoginCase{"name_is_case_sensitive", kTwoUsers, "Admin", "secret", LoginResult::NoSuchUser,
                  0},
        LoginCase{"unknown_name", kTwoUsers, "nobody", "secret", LoginResult::NoSuchUser, 0},
        LoginCase{"broken_check_value", kTwoUsers.substr(0, kTwoUsers.find('.') + 1) + "1", "admin",
                  "secret", LoginResult::FileDamaged, 0},
        LoginCase{"changed_record",
                  std::string(1, kTwoUsers[0] == '0' ? '1' : '0') + kTwoUsers.substr(1), "admin",
                  "secret", LoginResult::FileDamaged, 0},
        LoginCase{"no_end_mark", RecordOf("admin", "secret", "9"), "admin", "secret",
                  LoginResult::FileDamaged, 0},
        LoginCase{"no_check_value", RecordOf("admin", "secret", "9") + ".", "admin", "secret",
                  LoginResult::FileDamaged, 0},
        LoginCase{"no_records", Sealed(""), "admin", "secret", LoginResult::NoSuchUser, 0},
        LoginCase{"check_value_after_blanks",
                  [] {
                      const std::string body = RecordOf("admin", "secret", "5") + ".";
                      // The check value is taken over the body alone; the blanks stand between the
                      // end mark and its digits and must be skipped.
                      return body + "  \t" + std::to_string(TextHash14(body));
                  }(),
                  "admin", "secret", LoginResult::Accepted, 5},
        LoginCase{"line_breaks_inside_fields",
                  [] {
                      std::string record = RecordOf("admin", "secret", "7");
                      // "admin" gives ten hex digits, so position 3 splits the second pair of
                      // digits.
                      record.insert(3, "\r\n");
                      // The comma is one character and the first hash digit the next, so this
                      // break lands right behind that digit.
                      record.insert(record.find(',') + 2, "\n");
                      // Sealed runs after the breaks are in, so the check value fits the text as
                      // written and only the field reading is put to the test.
                      return Sealed("\r\n\r\n" + record + "\r\n");
                  }(),
                  "admin", "secret", LoginResult::Accepted, 7},
        LoginCase{"later_record_with_right_hash",
                  Sealed(RecordOf("admin", "old", "1") + RecordOf("admin", "secret", "4")), "admin",
                  "secret", LoginResult::Accepted, 4},
        LoginCase{"first_match_wins",
                  Sealed(RecordOf("admin", "secret", "3") + RecordOf("admin", "secret", "8")),
                  "admin", "secret", LoginResult::Accepted, 3},
        LoginCase{"level_low_8_bits", Sealed(RecordOf("admin", "secret", "300")), "admin", "secret",
                  LoginResult::Accepted, 44},
        LoginCase{"level_255", Sealed(RecordOf("admin", "secret", "255")), "admin", "secret",
                  LoginResult::Accepted, 255},
        LoginCase{"empty_level_rejects_record", Sealed(RecordOf("admin", "secret", "")), "admin",
                  "secret", LoginResult::NoSuchUser, 0},
        LoginCase{"text_level_rejects_record", Sealed(RecordOf("admin", "secret", "x9")), "admin",
                  "secret", LoginResult::NoSuchUser, 0},
        LoginCase{"long_level_rejects_record",
                  Sealed(RecordOf("admin", "secret", std::string(21, '1'))), "admin", "secret",
                  LoginResult::NoSuchUser, 0},
        LoginCase{"bad_level_then_good_record",
                  Sealed(RecordOf("admin", "secret", "") + RecordOf("admin", "secret", "6")),
                  "admin", "secret", LoginResult::Accepted, 6},
        LoginCase{"non_hex_name_skipped",
                  Sealed("zz," + std::to_string(TextHash14("secret")) + ",1;" +
                         RecordOf("admin", "secret", "2")),
                  "admin", "secret", LoginResult::Accepted, 2},
        LoginCase{"over_long_name_field_skipped",
                  Sealed(std::string(22, 'a') + ",1,1;" + RecordOf("admin", "secret", "2")),
                  "admin", "secret", LoginResult::Accepted, 2},
        LoginCase{"hash_not_a_number_skipped",
                  Sealed(RecordOf("admin", "", "1")
                             .replace(RecordOf("admin", "", "1").find(",0,"), 3, ",x,")),
                  "admin", "", LoginResult::NoSuchUser, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserFileTest, ALargeFileIsReadOnlyAsFarAsAUserFileReaches) {
    ScratchFolders folders;
    // The filler alone is as long as the limit, so the file surely exceeds it, while the record
    // and its check value stand in front and survive the cut.
    const std::string file =
        Sealed(RecordOf("admin", "secret", "4")) + std::string(kMaxUserFileSize, 'x');
    ScratchFolders::Write(folders.UserFile(), file);
    EXPECT_EQ(ReadUserFile(folders.UserFile())->size(), kMaxUserFileSize);
    // What follows the check value does not disturb it: the filler left in the text still allows
    // the login.
    EXPECT_EQ(CheckLogin(folders.UserFile(), "admin", "secret").level, 4);
}

TEST(UserFileTest, MissingFile) {
    ScratchFolders folders;
    EXPECT_EQ(CheckLogin(folders.UserFile(), "admin", "secret").result, LoginResult::FileMissing);
}

TEST(UserFileTest, ReaderStopsAtTheEndOfATextWithoutEndMark) {
    const std::string text = RecordOf("admin", "secret", "9") + "abc";
    // The full record is the first and the loose "abc" the second; after that the text is used up.
    CUserFileReader reader(text);
    int records = 0;
    // The bound of 10 turns a reader that never reaches the end into a failed count instead of a
    // hanging test.
    while (reader.NextRecord() && records < 10) {
        ++records;
        (void)reader.ReadUserName();
    }
    EXPECT_EQ(records, 2);
}

TEST(UserFileTest, ReaderFieldLimit) {
    // One field exactly at the limit and one a single character over it, in the same record.
    const std::string text = std::string(20, 'a') + "," + std::string(21, 'b') + ";";
    CUserFileReader reader(text);
    ASSERT_TRUE(reader.NextRecord());
    EXPECT_EQ(reader.ReadField(), std::string(20, 'a'));
    EXPECT_EQ(reader.ReadField(), std::nullopt);
}

TEST(UserFileTest, DecimalLow16) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> want;
    };
    // Whole numbers with an optional sign are cut to their low 16 bits: 65537 is 65536 + 1 and
    // gives 1, and -1 gives 0xFFFF. Anything else in the text, even a blank between digits, gives
    // no value. The twenty nines overflow 64 bits; 10^20 is a multiple of 65536, so one less ends
    // in 0xFFFF, and so does a value clamped to the largest 64-bit number.
    const Case cases[] = {{"0", 0},
                          {"12", 12},
                          {"-1", 0xFFFF},
                          {"65536", 0},
                          {"65537", 1},
                          {"+5", 5},
                          {"", std::nullopt},
                          {"-", std::nullopt},
                          {"1 2", std::nullopt},
                          {"12a", std::nullopt},
                          {"99999999999999999999", static_cast<std::uint16_t>(0xFFFF)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalLow16(c.text), c.want);
    }
}

TEST(UserFileTest, MadeTextLogsIn) {
    const UserFileText made = MakeUserFileText({{"admin", "secret", 9}, {"tech", "pa:ss", 0}});
    ASSERT_TRUE(made.error.empty());
    EXPECT_TRUE(UserFileTextIntact(made.text));
    EXPECT_EQ(FindUserLevel(made.text, "admin", "secret"), 9);
    // Level 0 is a real level and must stay distinct from the nullopt of a refused login.
    EXPECT_EQ(FindUserLevel(made.text, "tech", "pa:ss"), 0);
    EXPECT_EQ(FindUserLevel(made.text, "tech", "pass"), std::nullopt);
}

TEST(UserFileTest, MadeTextRefusesBadNames) {
    EXPECT_FALSE(MakeUserFileText({{"", "x", 1}}).error.empty());
    // Eleven characters would need 22 hex digits, two more than a field may have; the ten of the
    // next name just fit.
    EXPECT_FALSE(MakeUserFileText({{"elevenchars", "x", 1}}).error.empty());
    EXPECT_TRUE(MakeUserFileText({{"tencharsok", "x", 1}}).error.empty());
}

TEST(UserFileTest, ToolWritesAFileTheLoginAccepts) {
    ScratchFolders folders;
    // Names and levels are arguments, while the passwords come on standard input, one line for
    // each user in the same order.
    ASSERT_EQ(RunTool({"admin:9", "op:1"}, "secret\npw\n"), 0u);
    // Without --file the tool picks the path itself, so it and this process must arrive at the
    // same UserFilePath().
    const LoginOutcome admin = CheckLogin(UserFilePath(), "admin", "secret");
    EXPECT_EQ(admin.result, LoginResult::Accepted);
    EXPECT_EQ(admin.level, 9);
    EXPECT_EQ(CheckLogin(UserFilePath(), "op", "pw").level, 1);
    EXPECT_EQ(CheckLogin(UserFilePath(), "op", "PW").result, LoginResult::NoSuchUser);
}

TEST(UserFileTest, ToolFileIsForItsOwnerOnly) {
    ScratchFolders folders;
    // A wide umask must not open the file to others either.
    const mode_t old = ::umask(0);
    const std::uint32_t exitCode = RunTool({"admin:9"}, "secret\n");
    ::umask(old);
    // Checked only after the umask is restored: a failed ASSERT leaves the test at once and would
    // leave the wide umask to the tests that follow.
    ASSERT_EQ(exitCode, 0u);
    struct stat info {};
    ASSERT_EQ(::stat(UserFilePath().c_str(), &info), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(UserFileTest, StrongRecordRefusesAPasswordWithTheSame14BitHash) {
    // "n69" has the 14-bit hash of "admin": a weak record lets it in.
    ASSERT_EQ(TextHash14("n69"), TextHash14("admin"));
    ScratchFolders folders;
    ASSERT_EQ(RunTool({"admin:9"}, "admin\n"), 0u);
    const std::string text = ScratchFolders::Read(UserFilePath());
    EXPECT_EQ(text.find(std::to_string(TextHash14("admin"))), std::string::npos) << text;
    EXPECT_EQ(CheckLogin(UserFilePath(), "admin", "admin").level, 9);
    EXPECT_EQ(CheckLogin(UserFilePath(), "admin", "n69").result, LoginResult::NoSuchUser);
}

TEST(UserFileTest, StrongFieldsAreSaltedAndKeepTheFileFormat) {
    const std::optional<std::string> first = StrongPasswordField("secret");
    const std::optional<std::string> second = StrongPasswordField("secret");
    ASSERT_TRUE(first && second);
    // The same password must not give the same field twice, or equal passwords would show in the
    // file.
    EXPECT_NE(*first, *second) << "each hash has its own salt";
    for (const std::string* field : {&*first, &*second}) {
        EXPECT_TRUE(IsStrongPasswordField(*field));
        EXPECT_LE(field->size(), kMaxStrongHashField);
        // These characters separate fields and records or mark the end, so one of them inside a
        // hash would break the record apart.
        EXPECT_EQ(field->find_first_of(".,;\r\n"), std::string::npos) << *field;
        EXPECT_TRUE(StrongPasswordMatches(*field, "secret"));
        EXPECT_FALSE(StrongPasswordMatches(*field, "Secret"));
        // The 14-bit hash stops at the zero byte and would take this for "secret"; the strong one
        // must cover the whole password.
        EXPECT_FALSE(StrongPasswordMatches(*field, std::string("secret\0x", 8)));
    }
    // A weak field is no match here even with the right password, so a caller has to tell the two
    // kinds apart first.
    EXPECT_FALSE(StrongPasswordMatches(std::to_string(TextHash14("secret")), "secret"));
}

TEST(UserFileTest, WeakAndStrongRecordsLogInSideBySide) {
    const UserFileText made = MakeUserFileText({{"tech", "pw", 2}});
    ASSERT_TRUE(made.error.empty());
    // Today's weak record first, then the tool's strong one, under one check value.
    const std::string records =
        RecordOf("admin", "secret", "9") + "\r\n" + made.text.substr(0, made.text.find('.'));
    const std::string text = Sealed(records);
    EXPECT_TRUE(UserFileTextIntact(text));
    EXPECT_EQ(FindUserLevel(text, "admin", "secret"), 9);
    EXPECT_EQ(FindUserLevel(text, "tech", "pw"), 2);
    // The password of another user does not help: it is compared with the record of the given name
    // only.
    EXPECT_EQ(FindUserLevel(text, "tech", "secret"), std::nullopt);
}

TEST(UserFileTest, ToolRefusesBadArgumentsAndMissingPasswords) {
    ScratchFolders folders;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    } bad[] = {
        {"no users", {}, "x\n"},
        {"no level", {"admin"}, "x\n"},
        {"password in the arguments", {"admin:secret:9"}, "x\n"},
        {"level too high", {"admin:256"}, "x\n"},
        {"level not a number", {"admin:x"}, "x\n"},
        {"empty name", {":1"}, "x\n"},
        {"name too long", {"elevenchars:1"}, "x\n"},
        {"file without path", {"--file"}, "x\n"},
        {"no password", {"admin:9"}, ""},
        {"a password short", {"admin:9", "op:1"}, "secret\n"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunTool(c.args, c.input), 2u);
    }
    // The cases share one folder, so a file left by any of them shows here, also by the last,
    // where the first password was there and the second missing.
    EXPECT_FALSE(std::filesystem::exists(UserFilePath()));
}

TEST(UserFileTest, ToolWritesTheGivenFile) {
    ScratchFolders folders;
    const std::filesystem::path file = folders.Root() / "other" / "users.001";
    // The carriage return must not become part of the password: the strong hash covers every
    // character, and the login below gives "secret" without it.
    ASSERT_EQ(RunTool({"--file", file.string(), "admin:3"}, "secret\r\n"), 0u);
    EXPECT_EQ(CheckLogin(file, "admin", "secret").level, 3);
}

// A login with an old (14-bit) record rewrites that record with the strong hash: the file keeps
// its format (the other records byte for byte, its line breaks, a check value that matches) and
// its mode, and the old record's password collision ("n69" for "admin") no longer opens it.
TEST(UserFileTest, AnOldRecordIsRewrittenStrongAtLoginKeepingTheFileAndItsMode) {
    // The collision is a precondition: without it the refusal of "n69" further down would prove
    // nothing.
    ASSERT_EQ(TextHash14("n69"), TextHash14("admin"));
    // With 0600 alone, a rewrite that gave each new file that mode would pass unnoticed; 0640
    // shows whether the mode is carried over.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
        SCOPED_TRACE(mode);
        ScratchFolders folders;
        const std::string op = RecordOf("op", "pw", "1");
        const std::string text = Sealed(RecordOf("admin", "admin", "9") + "\r\n" + op + "\r\n");
        ScratchFolders::Write(folders.UserFile(), text);
        ASSERT_EQ(::chmod(folders.UserFile().c_str(), mode), 0);
        ASSERT_EQ(CountOldRecords(text), 2u);

        // Login is the call that also rewrites; CheckLogin serves below to look at the result.
        const LoginOutcome admin = Login(folders.UserFile(), "admin", "admin");
        EXPECT_EQ(admin.result, LoginResult::Accepted);
        EXPECT_EQ(admin.level, 9);
        EXPECT_TRUE(admin.upgraded);
        EXPECT_EQ(admin.oldRecords, 1u);  // the operator's, until the operator logs in

        const std::string after = ScratchFolders::Read(folders.UserFile());
        EXPECT_TRUE(UserFileTextIntact(after)) << after;
        // Only the hash was to change: the record must still be found, with the same level and no
        // longer marked as old.
        const std::optional<UserMatch> match = FindUser(after, "admin", "admin");
        ASSERT_TRUE(match);
        EXPECT_FALSE(match->oldHash);
        EXPECT_EQ(match->level, 9);
        EXPECT_EQ(after.find(std::to_string(TextHash14("admin"))), std::string::npos) << after;
        // Pins the second record with the line breaks on both sides of it and the end mark right
        // behind, so a rewrite that tidied the layout would fail.
        EXPECT_NE(after.find("\r\n" + op + "\r\n."), std::string::npos) << after;
        EXPECT_EQ(CheckLogin(folders.UserFile(), "admin", "n69").result, LoginResult::NoSuchUser);
        struct stat info {};
        ASSERT_EQ(::stat(folders.UserFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        // The new text is prepared under this name, which must be gone once the rewrite is done.
        EXPECT_FALSE(std::filesystem::exists(folders.UserFile().string() + ".new"));

        // A strong record is left as it is; the operator's login upgrades the last old one.
        const LoginOutcome again = Login(folders.UserFile(), "admin", "admin");
        EXPECT_FALSE(again.upgraded);
        EXPECT_EQ(again.oldRecords, 1u);
        // The salt makes this comparison sharp: hashing the same password once more would give
        // different bytes.
        EXPECT_EQ(ScratchFolders::Read(folders.UserFile()), after);
        const LoginOutcome operatorLogin = Login(folders.UserFile(), "op", "pw");
        EXPECT_EQ(operatorLogin.level, 1);
        EXPECT_TRUE(operatorLogin.upgraded);
        EXPECT_EQ(operatorLogin.oldRecords, 0u);
        // The second rewrite had to leave the strong record of the first user usable.
        EXPECT_EQ(CheckLogin(folders.UserFile(), "admin", "admin").level, 9);
        EXPECT_EQ(CheckLogin(folders.UserFile(), "op", "pw").level, 1);
    }
}

// A refused login changes nothing, and a file that cannot be rewritten still logs in.
TEST(UserFileTest, OnlyAnAcceptedLoginRewritesAndAFailedRewriteStillLogsIn) {
    ScratchFolders folders;
    const std::string text = Sealed(RecordOf("admin", "admin", "9") + "\r\n");
    ScratchFolders::Write(folders.UserFile(), text);
    EXPECT_EQ(Login(folders.UserFile(), "admin", "wrong").result, LoginResult::NoSuchUser);
    EXPECT_EQ(ScratchFolders::Read(folders.UserFile()), text);
    // The temporary file's name is taken by a folder: the rewrite cannot be made.
    std::filesystem::create_directories(folders.UserFile().string() + ".new/x");
    // The folder is not empty, so it can neither be opened for writing nor cleared away by a plain
    // remove.
    const LoginOutcome outcome = Login(folders.UserFile(), "admin", "admin");
    EXPECT_EQ(outcome.result, LoginResult::Accepted);
    EXPECT_FALSE(outcome.upgraded);
    // The count describes the file as it is after the attempt: the record that could not be
    // rewritten still counts as old.
    EXPECT_EQ(outcome.oldRecords, 1u);
    EXPECT_EQ(ScratchFolders::Read(folders.UserFile()), text);
}

TEST(UserFileTest, TheAdministratorIsToldHowManyOldRecordsRemain) {
    // The blank after "record" is part of the check, since "1 user records" would match without
    // it.
    EXPECT_NE(OldRecordsText(1).find("1 user record "), std::string::npos);
    EXPECT_NE(OldRecordsText(3).find("3 user records "), std::string::npos);
    EXPECT_NE(OldRecordsText(3).find("until its user logs in once"), std::string::npos);
}

}  // namespace
}  // namespace kv::launcher
