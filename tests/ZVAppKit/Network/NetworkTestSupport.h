#pragma once

// What the tests of the network dialogs share: a web server on 127.0.0.1, the pages
// the dialogs open (recorded, never handed to a browser), a short transfer time-out, a
// stand-in journalctl first on the PATH, and property-list and picture fixtures.

#include "WebServer.h"

#include <Platform/Core/Value.h>

#include <gtest/gtest.h>

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace nettest {

QByteArray plistData(const platform::Value& plist);
// A small PNG: a filled orange disc on transparency.
QByteArray pictureData(int side = 48);
// An announcement with every key; the icon and learn-more addresses as given.
platform::ValueMap announcement(const QString& identifier, const QUrl& icon = {}, const QString& learnMore = {});

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the stand-in journalctl with a script (the body of a /bin/sh script).
    void setJournal(const QByteArray& script);

    std::unique_ptr<WebServer> m_server;
    QList<QUrl> m_opened;
    QTemporaryDir m_home;

private:
    QByteArray m_savedPath;
    int m_savedTimeout = 0;
};

}  // namespace nettest
