/*
 * Checks the file layer under the persistent data: a write goes to a temporary file beside the
 * target and is then renamed over it, so a failure leaves the old content in place. The failures
 * are provoked by putting folders where a file is needed. Reads report missing, failed and
 * successful files as separate states and honour a size limit.
 */
#include "engine/persist/DurableFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

TEST(DurableFile, WritesThenReplacesWholeContentAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const auto file = dir / "a.json";
    WriteFileDurably(file, "first version, rather long\n");
    WriteFileDurably(file, "second\n");
    EXPECT_EQ(ReadText(file), "second\n");
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(file)));
    // Counting the entries also catches a leftover under a name that TemporaryPathFor would not
    // give.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(DurableFile, FailedWriteKeepsTheOldFileAndNamesFileAndStep) {
    TempFolder dir;
    const auto file = dir / "keep.json";
    WriteText(file, "old\n");

    // A folder where the temporary file must go makes the write fail before anything is replaced.
    std::filesystem::create_directory(TemporaryPathFor(file));
    try {
        WriteFileDurably(file, "new\n");
        FAIL() << "expected PersistError";
    } catch (const PersistError& e) {
        const std::string msg = e.what();
        // The message names the temporary file, since that is the one the failed step was working
        // on.
        EXPECT_NE(msg.find(".keep.json.tmp"), std::string::npos) << msg;
        EXPECT_NE(msg.find("create temporary file"), std::string::npos) << msg;
    }
    EXPECT_EQ(ReadText(file), "old\n");
    std::filesystem::remove(TemporaryPathFor(file));

    // The target itself being a folder fails at the rename; the temporary file is cleaned up.
    const auto folderTarget = dir / "folder.json";
    std::filesystem::create_directories(folderTarget / "inside");
    EXPECT_THROW(WriteFileDurably(folderTarget, "x"), PersistError);
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget / "inside"));
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(folderTarget)));

    // A missing folder is reported, not created behind the caller's back.
    EXPECT_THROW(WriteFileDurably(dir / "no-such" / "x.json", "x"), PersistError);
}

TEST(DurableFile, ReadTellsMissingFromFailedFromOk) {
    TempFolder dir;
    EXPECT_EQ(ReadWholeFile(dir / "absent").status, ReadStatus::Missing);

    // A folder exists but cannot be read as a file, so the status must be Failed and not Missing.
    std::filesystem::create_directory(dir / "sub");
    FileRead folder = ReadWholeFile(dir / "sub");
    EXPECT_EQ(folder.status, ReadStatus::Failed);
    EXPECT_NE(folder.error.find("sub"), std::string::npos);

    // The different ending shows that a long file is read through to its last bytes.
    std::string big(200000, 'x');
    big += "end";
    WriteText(dir / "big", big);
    FileRead ok = ReadWholeFile(dir / "big");
    EXPECT_EQ(ok.status, ReadStatus::Ok);
    EXPECT_EQ(ok.bytes, big);
}

TEST(DurableFile, ReadStopsAtTheLimitAndSaysSo) {
    TempFolder dir;
    WriteText(dir / "f", std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999, and then no
    // partial content is returned.
    EXPECT_EQ(ReadWholeFile(dir / "f", 1000).status, ReadStatus::Ok);
    FileRead over = ReadWholeFile(dir / "f", 999);
    EXPECT_EQ(over.status, ReadStatus::Failed);
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_NE(over.error.find("f: 1000 bytes, more than the limit of 999 bytes"), std::string::npos) << over.error;
}
