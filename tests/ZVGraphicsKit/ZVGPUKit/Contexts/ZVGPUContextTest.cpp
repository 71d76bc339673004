#include <tests/support/GPUTestSupport.h>
#include <tests/support/LogCapture.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVEAGLContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <Platform/GL/GLContext.h>

#include <gtest/gtest.h>

#include <barrier>
#include <stdexcept>
#include <thread>

using gputest::onThread;

namespace {

EGLContext nativeCurrent()
{
    return platform::GLContext::currentNativeContext();
}

EGLContext nativeOf(const std::shared_ptr<ZVGPUContext>& handle)
{
    return handle->ZVEAGLContext()->glContext()->nativeContext();
}

}  // namespace

TEST(ZVGPUContext, EachThreadHasItsOwnContextInOneShareGroup)
{
    const std::shared_ptr<ZVGPUContext> mine = ZVGPUContext::sharedContext();
    ASSERT_TRUE(mine->isValid());
    EXPECT_EQ(ZVGPUContext::sharedContext(), mine);

    std::shared_ptr<ZVGPUContext> theirs;
    onThread([&] {
        theirs = ZVGPUContext::sharedContext();
        EXPECT_EQ(ZVGPUContext::sharedContext(), theirs);
    });
    ASSERT_TRUE(theirs && theirs->isValid());
    EXPECT_NE(theirs, mine);
    EXPECT_NE(theirs->ZVEAGLContext(), mine->ZVEAGLContext());
    // Both in the group of the first context of the process.
    EXPECT_EQ(theirs->ZVEAGLContext()->sharegroup(), mine->ZVEAGLContext()->sharegroup());
}

TEST(ZVGPUContext, AThreadThatNeverSetOneHasNoCurrentContext)
{
    onThread([] {
        EXPECT_EQ(ZVGPUContext::currentContext(), nullptr);
        EXPECT_EQ(ZVEAGLContext::currentContext(), nullptr);
        EXPECT_EQ(nativeCurrent(), EGL_NO_CONTEXT);
    });
}

// The current context is the calling thread's: making a context current on one thread
// neither shows nor changes anything on another.
TEST(ZVGPUContext, TheCurrentContextIsKeptPerThread)
{
    std::barrier sync(2);
    std::shared_ptr<ZVGPUContext> handles[2];
    auto work = [&](int me) {
        handles[me] = ZVGPUContext::sharedContext();
        if (me == 0)
            handles[me]->makeCurrentContext();
        sync.arrive_and_wait();   // 0 has made its context current, 1 has not
        if (me == 1) {
            EXPECT_EQ(ZVGPUContext::currentContext(), nullptr);
            EXPECT_EQ(ZVEAGLContext::currentContext(), nullptr);
            handles[me]->makeCurrentContext();
        }
        sync.arrive_and_wait();   // both have theirs
        EXPECT_EQ(ZVGPUContext::currentContext(), handles[me]);
        EXPECT_EQ(ZVEAGLContext::currentContext(), handles[me]->ZVEAGLContext());
        EXPECT_EQ(nativeCurrent(), nativeOf(handles[me]));
        sync.arrive_and_wait();
        ZVGPUContext::setCurrentContext(nullptr);
        EXPECT_EQ(nativeCurrent(), EGL_NO_CONTEXT);
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
}

// A context released behind the classes' backs is current again after setting it, and
// after asking for the current handle.
TEST(ZVGPUContext, SettingTheRecordedContextBindsItWhenTheThreadHasNone)
{
    onThread([] {
        const std::shared_ptr<ZVGPUContext> handle = ZVGPUContext::sharedContext();
        handle->makeCurrentContext();
        ASSERT_EQ(nativeCurrent(), nativeOf(handle));

        platform::GLContext::clearCurrent();
        ZVEAGLContext::setCurrentContext(handle->ZVEAGLContext());
        EXPECT_EQ(nativeCurrent(), nativeOf(handle));

        platform::GLContext::clearCurrent();
        EXPECT_EQ(ZVGPUContext::currentContext(), handle);
        EXPECT_EQ(nativeCurrent(), nativeOf(handle));
        ZVGPUContext::setCurrentContext(nullptr);
    });
}

TEST(ZVGPUContext, AskingForTheCurrentHandleRebindsItAfterAnotherContextWasMadeCurrent)
{
    onThread([] {
        const std::shared_ptr<ZVGPUContext> handle = ZVGPUContext::sharedContext();
        handle->makeCurrentContext();
        const std::shared_ptr<ZVEAGLContext> other = ZVEAGLContext::initWithAPI(2, handle->ZVEAGLContext()->sharegroup());
        // Making a context leaves the thread's current one in place.
        EXPECT_EQ(ZVEAGLContext::currentContext(), handle->ZVEAGLContext());
        EXPECT_EQ(nativeCurrent(), nativeOf(handle));
        ZVEAGLContext::setCurrentContext(other);
        ASSERT_EQ(nativeCurrent(), other->glContext()->nativeContext());

        tftest::LogCapture log;
        EXPECT_EQ(ZVGPUContext::currentContext(), handle);
        EXPECT_EQ(ZVEAGLContext::currentContext(), handle->ZVEAGLContext());
        EXPECT_EQ(nativeCurrent(), nativeOf(handle));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("Unexpected current EAGLContext"))) << log.lines()[0].toStdString();
        ZVGPUContext::setCurrentContext(nullptr);
    });
}

// A handle may be recorded on two threads. EGL binds a context to one thread at a
// time, so the second thread gets it only while the first has it recorded but not bound;
// otherwise it is left without a context, and says so.
TEST(ZVGPUContext, AHandleRecordedByAnotherThreadIsTakenWithAWarning)
{
    const std::shared_ptr<ZVGPUContext> handle = ZVGPUContext::init();
    handle->makeCurrentContext();
    onThread([&] {
        tftest::LogCapture log;
        ZVGPUContext::setCurrentContext(handle);
        EXPECT_EQ(log.lines().filter(QStringLiteral("already used by another thread")).size(), 1);
        EXPECT_EQ(log.lines().filter(QStringLiteral("eglMakeCurrent failed : EGL_BAD_ACCESS")).size(), 1);
        EXPECT_EQ(ZVEAGLContext::currentContext(), nullptr);
        EXPECT_EQ(nativeCurrent(), EGL_NO_CONTEXT);
        ZVGPUContext::setCurrentContext(nullptr);
    });
    platform::GLContext::clearCurrent();
    onThread([&] {
        tftest::LogCapture log;
        ZVGPUContext::setCurrentContext(handle);
        EXPECT_EQ(log.lines().filter(QStringLiteral("already used by another thread")).size(), 1);
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ZVGPUContext::currentContext(), handle);
        EXPECT_EQ(nativeCurrent(), nativeOf(handle));
        ZVGPUContext::setCurrentContext(nullptr);
    });
    ZVGPUContext::setCurrentContext(nullptr);
}

// The bracket leaves the thread as it found it, also when the work in it throws, and
// gives the lock back.
TEST(ZVGPUContext, TheBracketPutsThePreviousContextBackAndReleasesTheLock)
{
    ZVGPUContext::enableLocking(true);
    onThread([] {
        {
            zvgpu::GPUScope scope;
            EXPECT_EQ(scope.previous(), nullptr);
            EXPECT_EQ(scope.context(), ZVGPUContext::sharedContext());
            EXPECT_EQ(nativeCurrent(), nativeOf(scope.context()));
        }
        EXPECT_EQ(ZVGPUContext::currentContext(), nullptr);
        EXPECT_EQ(nativeCurrent(), EGL_NO_CONTEXT);

        const std::shared_ptr<ZVGPUContext> other = ZVGPUContext::init();
        other->makeCurrentContext();
        EXPECT_THROW(
            {
                zvgpu::GPUScope scope;
                EXPECT_EQ(scope.context(), other);
                throw std::runtime_error("work failed");
            },
            std::runtime_error);
        EXPECT_EQ(ZVGPUContext::currentContext(), other);
        EXPECT_EQ(nativeCurrent(), nativeOf(other));
        ZVGPUContext::setCurrentContext(nullptr);
    });
    bool taken = false;
    onThread([&] {
        taken = ZVGPUContext::tryLock();
        if (taken)
            ZVGPUContext::unlock();
    });
    EXPECT_TRUE(taken);
}

// Runs in a process of its own, where no context exists yet.
TEST(ZVGPUContextDeathTest, TheFirstHandleAdoptsTheContextAlreadyCurrent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::shared_ptr<ZVEAGLContext> current = ZVEAGLContext::initWithAPI(2);
            ZVEAGLContext::setCurrentContext(current);
            const bool adopted = ZVGPUContext::init()->ZVEAGLContext() == current;
            const bool root = ZVGPUContext::init()->ZVEAGLContext()->sharegroup() == current;
            std::exit(adopted && root ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each thread uploads a picture and draws it into a texture the other thread made; each
// reads back its own texture, drawn by the other, byte for byte.
TEST(ZVGPUContext, TwoThreadsDrawIntoEachOthersTexturesThroughTheShareGroup)
{
    const QImage pictures[2] = {gputest::patternPicture(13, 7, true), gputest::patternPicture(13, 7, false)};
    std::shared_ptr<ZVGPUTexture2D> targets[2];
    QByteArray results[2];
    std::barrier sync(2);
    auto work = [&](int me) {
        const std::shared_ptr<ZVGPUTexture2D> picture = ZVGPUTexture2D::initWithCGImage(pictures[me], false, 1);
        if (!picture)
            std::abort();   // the other thread would wait at the barrier for ever
        targets[me] = ZVGPUTexture2D::initWithData(nullptr, 1, picture->pixelsWide(), picture->pixelsHigh(),
                                                   picture->contentSize());
        sync.arrive_and_wait();
        ZVGPUTexture2D& theirs = *targets[1 - me];
        theirs.lockFocus();
        picture->renderWithMatrix(nullptr, 0);
        theirs.unlockFocus();
        sync.arrive_and_wait();
        results[me] = gputest::readContent(*targets[me]);
        sync.arrive_and_wait();
        targets[me].reset();
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(results[0], gputest::rgbaBytes(pictures[1]));
    EXPECT_EQ(results[1], gputest::rgbaBytes(pictures[0]));
}
