// Starts background packing and extraction and ends its application at once, as a user
// quitting mid-save would. The packing waits on the main thread for its first folder
// question, which never comes: it is in flight at quit. The delegate is gone before the
// application, as a document is; anything that reached it would be a use after its end.
//
//   tarchive_quit_probe <folder to pack> <archive to write> <archive to extract> <folder to fill>

#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/ZVFoundationInitialize.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

class Delegate : public ZVTarchiveDelegate {
public:
    bool archiveShouldIncludeDirectoryInPackage(ZVTarchive*, const QString&) override { return say("folder question"); }
    void archiveWasSuccessfulForPath(ZVTarchive*, const QString&) override { say("archived"); }
    void archiveDidFailForPath(ZVTarchive*, const QString&) override { say("archive failed"); }
    void archiveProgressForArchive(ZVTarchive*, double) override { say("archive progress"); }
    void unarchiveWasSuccessfulFromPath(ZVTarchive*, const QString&, const QString&) override { say("unarchived"); }
    void unarchiveDidFailFromPath(ZVTarchive*, const QString&, const QString&) override { say("unarchive failed"); }
    void unarchiveProgress(ZVTarchive*, double) override { say("unarchive progress"); }
    void archiverDidCancelFileAtPath(ZVTarchive*, const QString&) override { say("cancelled"); }

private:
    static bool say(const char* what)
    {
        std::printf("delegate: %s\n", what);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <folder to pack> <archive to write> <archive to extract> <folder to fill>\n",
                     argv[0]);
        return 2;
    }
    {
        QCoreApplication app(argc, argv);
        ZVFoundationInitialize();
        const QStringList args = QCoreApplication::arguments();
        auto packer = std::make_shared<ZVTarchive>();
        auto extractor = std::make_shared<ZVTarchive>();
        {
            Delegate delegate;
            packer->setDelegate(&delegate);
            extractor->setDelegate(&delegate);
            packer->archiveInBackground(true, args[1], args[2]);
            extractor->unarchiveInBackground(true, args[3], args[4], true);
        }
        std::printf("quitting\n");
        std::fflush(stdout);
    }
    std::printf("quit done\n");
    return 0;
}
