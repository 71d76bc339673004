/*
 * Drives ZVFileIOError::fileIOError through a table of codes, paths and messages and checks the
 * domain, code, failure reason, path entry and underlying error that come out. Two more tests look
 * inside the underlying POSIX error and replace the description of a finished error. The factory
 * takes the system error from errno, not from an argument, so the tests set errno right before
 * they call it.
 */
#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(ZVFileIOError, ReasonTexts)
{
    struct Case {
        int systemError;
        qint32 code;
        const char* path;     // nullptr: no path
        const char* message;  // nullptr: no message
        QString reason;
    };
    // Built at run time because the strerror text depends on the C library and the locale.
    const QString enoent = QString::fromLocal8Bit(std::strerror(ENOENT));
    const Case cases[] = {
        {0, ZVFileIOErrorWriteData, "/tmp/a/b.png", nullptr, QStringLiteral("\nError : -1004 (b.png)")},
        {ENOENT, ZVFileIOErrorAccessFolder, "/x/y", nullptr, QStringLiteral("\n") + enoent + QStringLiteral(" (y)")},
        {0, ZVFileIOErrorCopyFile, "/x/y.txt", "disk full",
         QStringLiteral("\n\nError : -1005\n\ndisk full (y.txt)")},
        {0, ZVFileIOErrorRemoveItem, nullptr, nullptr, QStringLiteral("\nError : -1002 ((null))")},
        {0, 42, "/a/b", nullptr, QStringLiteral("\nError : 42 (b)")},
        // The last path component as the platform has it: trailing slashes do not count.
        {0, ZVFileIOErrorAccessFolder, "/x/y/", nullptr, QStringLiteral("\nError : -1007 (y)")},
        {0, ZVFileIOErrorAccessFolder, "x//y//", nullptr, QStringLiteral("\nError : -1007 (y)")},
        {0, ZVFileIOErrorAccessFolder, "/", nullptr, QStringLiteral("\nError : -1007 (/)")},
        {0, ZVFileIOErrorAccessFolder, "", nullptr, QStringLiteral("\nError : -1007 ()")},
    };
    for (const Case& c : cases) {
        // A null QString stands for no path: that row's reason ends in ((null)) and its error
        // carries no path key.
        const QString path = c.path ? QString::fromLatin1(c.path) : QString();
        // Set for the zero rows too: a value left by an earlier call would put the system's text
        // in place of "Error : -1004" and add an underlying error.
        errno = c.systemError;
        const ZVFileIOError error = ZVFileIOError::fileIOError(c.code, path, c.message ? QString::fromLatin1(c.message) : QString());
        EXPECT_EQ(error.domain(), QStringLiteral("com.zorvane.fileio"));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.localizedFailureReason(), c.reason);
        EXPECT_EQ(error.userInfo().contains(platform::NSFilePathErrorKey), c.path != nullptr);
        EXPECT_EQ(error.underlyingError().has_value(), c.systemError != 0);
    }
}

TEST(ZVFileIOError, UnderlyingPosixErrorHoldsOnlyThePath)
{
    errno = ENOENT;
    const ZVFileIOError error = ZVFileIOError::fileIOError(ZVFileIOErrorAccessFolder, QStringLiteral("/x/y"));
    const auto underlying = error.underlyingError();
    ASSERT_TRUE(underlying.has_value());
    EXPECT_EQ(underlying->domain(), platform::NSPOSIXErrorDomain);
    EXPECT_EQ(underlying->code(), ENOENT);
    // Compares the whole key list, so a reason or description copied into the inner error would
    // fail here.
    EXPECT_EQ(underlying->userInfo().keys(), QStringList{platform::NSFilePathErrorKey});
    EXPECT_EQ(underlying->filePath(), QStringLiteral("/x/y"));
}

TEST(ZVFileIOError, ADescriptionForTheUserKeepsEverythingElse)
{
    errno = ENOENT;
    const ZVFileIOError error = ZVFileIOError::fileIOError(ZVFileIOErrorWriteData, QStringLiteral("/x/a.tfa"), QStringLiteral("why"));
    // Without a description of its own the error names only domain and code; the message "why"
    // does not show here.
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The operation couldn\u2019t be completed. (com.zorvane.fileio error -1004.)"));
    const ZVFileIOError described = error.withLocalizedDescription(QStringLiteral("The archive could not be written: why"));
    EXPECT_EQ(described.localizedDescription(), QStringLiteral("The archive could not be written: why"));
    EXPECT_EQ(described.domain(), error.domain());
    EXPECT_EQ(described.code(), error.code());
    EXPECT_EQ(described.localizedFailureReason(), error.localizedFailureReason());
    EXPECT_EQ(described.underlyingError()->code(), ENOENT);
}

}  // namespace
