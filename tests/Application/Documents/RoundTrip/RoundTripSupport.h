#pragma once

// What the round-trip tests and the writer of their corpus share: the document files'
// environment (tests/Application/Documents/DocumentFilesFixture.h) with the comic's clock
// fixed, and untitled documents of a given comic.

#include <tests/Application/Documents/DocumentFilesFixture.h>

#include <QDateTime>

#include <memory>

namespace roundtrip {

// The moment every save of the round trips is dated at and every comic opened on.
QDateTime fixedNow();

class DocumentTest : public documenttest::DocumentFilesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh untitled comic document whose comic is `comic` (none: the document's own
    // first comic is dropped too), its pictures kept in the document's working storage.
    std::shared_ptr<DodudDocument> untitled(std::shared_ptr<Dodud> comic);
};

}  // namespace roundtrip
