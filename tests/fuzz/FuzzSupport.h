#pragma once

// What every fuzz target shares: one application object and the kits set up once per
// process, log lines silenced (the fuzzer runs millions of inputs), a private folder
// for the inputs that readers take as files, and the check that stops the run when an
// invariant of a reader fails.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Call from LLVMFuzzerInitialize: a QGuiApplication on the offscreen platform (fonts
// from the test configuration, settings in a private folder), the graphics kit set up
// (ZVGraphicsKitInitialize), and the system log and Qt's messages discarded
// (TF_FUZZ_VERBOSE=1 keeps them).
void initialize(int* argc, char*** argv);

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A new empty folder for one input; the one of the previous input is removed first.
QString freshFolder();

// Writes the bytes into a file of that name in the folder; its path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& contents);

// The paths of everything below the folder (not the folder itself), sorted; links are
// listed, not followed.
QStringList entriesBelow(const QString& folder);

// The identifiers of the layers of the layered-bitmap seeds; the layered-bitmap target
// gives each a small content picture, so that inputs made from the seeds composite
// pixels.
inline constexpr const char* seedLayerIdentifiers[] = {"3F2504E0-4F89-11D3-9A0C-0305E82C3301",
                                                       "6BA7B810-9DAD-11D1-80B4-00C04FD430C8",
                                                       "0F8FAD5B-D9CB-469F-A165-70867728950E"};

// Stops the run with the message when an invariant does not hold (the fuzzer keeps the
// input that did it).
void require(bool holds, const char* invariant, const QString& detail = QString());

}  // namespace fuzzsupport
