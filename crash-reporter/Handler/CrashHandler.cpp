/*
 * Turns a fatal signal or an uncaught exception into a text file on disk. Installation copies the
 * program's facts into static buffers, walks the stack once to prepare the unwinder, and then
 * registers the signal handlers and the terminate handler. At a crash one thread claims the report
 * and writes it through ReportWriter to a ".part" file that gets its final name at the end.
 * Control then passes to whatever handler was there before. The crash path reads the static
 * buffers without locking, so they must be filled before a handler is registered.
 */
#include <crash-reporter/Handler/CrashHandler.h>

#include <crash-reporter/Handler/detail/ReportWriter.h>
#include <crash-reporter/Reports/DiagnosticReports.h>

#include <Platform/Core/Bundle.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace tumblewire {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
// Bounds the walk, so that endless recursion or a damaged stack that loops still ends in a
// finished report.
constexpr int maximumFrames = 128;

// What the report says about the program, gathered when the handler is installed.
struct ProgramFacts {
    char folder[PATH_MAX];
    char executableName[NAME_MAX + 1];
    char executablePath[PATH_MAX];
    char identifier[256];
    char version[256];
    char osVersion[512];
    char hostName[256];
};
// Written by gatherFacts during installation and only read after that.
ProgramFacts facts;

// Indexed by signal number; only the slots of fatalSignals are filled.
struct sigaction previousActions[NSIG];
std::terminate_handler previousTerminate = nullptr;

// The uncaught exception that reached std::terminate, described before the report.
char terminateReason[2048];

// The thread writing the report; only one report per process is written.
std::atomic<pid_t> reportingThread{0};

// The alternate signal stack of the installing thread, for stack overflows.
alignas(16) char alternateStack[256 * 1024];

// The process's memory map, read when a report is written, to name each frame's module.
char memoryMap[512 * 1024];
std::size_t memoryMapLength = 0;

// The kernel's thread id, which differs between threads of one process where getpid does not.
pid_t currentThread()
{
    return pid_t(::syscall(SYS_gettid));
}

// Cuts text that does not fit, at a byte and not at a character. The conversion to UTF-8
// allocates, so this belongs to installation and not to the signal handler.
void keep(char* destination, std::size_t size, const QString& text)
{
    copyText(destination, size, text.toUtf8().constData());
}

// Host names go into file names: only letters, digits, "-" and "." stay.
QString fileNameSafe(const QString& text)
{
    // isLetterOrNumber also accepts letters outside ASCII, hence the second test: "höst/1" becomes
    // "h_st_1".
    QString safe;
    for (const QChar c : text)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'.' ? c : QChar(u'_');
    return safe.isEmpty() ? QStringLiteral("localhost") : safe;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic exception)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGTRAP: return "SIGTRAP (trace trap)";
    case SIGSYS: return "SIGSYS (bad system call)";
    default: return "signal";
    }
}

// The SI_ codes come first because they mean the same for every signal. The others are numbered
// per signal (SEGV_MAPERR, BUS_ADRALN and FPE_INTDIV are all 1), so they can only be told apart
// together with it. For nullptr the report shows the bare number.
const char* signalCodeName(int signal, int code)
{
    if (code == SI_USER)
        return "SI_USER";
    if (code == SI_TKILL)
        return "SI_TKILL";
    if (signal == SIGSEGV) {
        if (code == SEGV_MAPERR)
            return "SEGV_MAPERR";
        if (code == SEGV_ACCERR)
            return "SEGV_ACCERR";
    }
    if (signal == SIGBUS) {
        if (code == BUS_ADRALN)
            return "BUS_ADRALN";
        if (code == BUS_ADRERR)
            return "BUS_ADRERR";
        if (code == BUS_OBJERR)
            return "BUS_OBJERR";
    }
    if (signal == SIGFPE) {
        if (code == FPE_INTDIV)
            return "FPE_INTDIV";
        if (code == FPE_FLTDIV)
            return "FPE_FLTDIV";
    }
    return nullptr;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian), without the C library.
void civilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    // Moves the origin to 0000-03-01. With years that start in March the leap day is the last day
    // of its year, so month lengths need no leap-year case. For 2024-05-01, days is 19844 and
    // becomes 739312.
    days += 719468;
    // An era is 400 years, or 146097 days. The correction makes the division round down for
    // negative days too. 739312 lies in era 5, with dayOfEra 8827.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365: (8827 - 6 + 0 - 0) / 365 gives year 24 of
    // the era, and dayOfYear is then 61.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March as 0: (5 * 61 + 2) / 153 is 2, which is May. The months before it
    // take (153 * 2 + 2) / 5 = 61 days, so the day is 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year that began before, so they add one: 24 + 5 *
    // 400 is 2024 for May, with nothing to add.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

struct Moment {
    int year, month, day, hour, minute, second, millisecond;
};

// The moment in UTC, worked out by plain arithmetic because the C library's calendar functions may
// take locks, which a signal handler must not do.
Moment now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const std::int64_t seconds = ts.tv_sec;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds towards zero, so a clock before 1970 leaves a negative rest: -1 second
    // becomes day -1 and second 86399, the last second of 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Moment m{};
    civilFromDays(days, m.year, m.month, m.day);
    m.hour = int(rest / 3600);
    m.minute = int(rest / 60 % 60);
    m.second = int(rest % 60);
    m.millisecond = int(ts.tv_nsec / 1000000);
    return m;
}

// A small fixed text builder for file names and numbers.
struct NameBuilder {
    char text[PATH_MAX];
    std::size_t length = 0;
    // Text that does not fit is dropped silently. The array holds no valid string until the first
    // add, which terminates it.
    void add(const char* s)
    {
        while (*s && length + 1 < sizeof text)
            text[length++] = *s++;
        text[length] = '\0';
    }
    // Writes exactly `digits` digits, filled with zeros: 7 with 3 gives "007", while 1234 with 3
    // keeps only "234". The value must not be negative and `digits` must be at most 11, the room
    // in d.
    void add(int value, int digits)
    {
        char d[12];
        for (int i = digits - 1; i >= 0; --i) {
            d[i] = char('0' + value % 10);
            value /= 10;
        }
        d[digits] = '\0';
        add(d);
    }
    // "2024-05-01-123456-789": sorts as the moment does.
    void addDate(const Moment& m)
    {
        add(m.year, 4);
        add("-");
        add(m.month, 2);
        add("-");
        add(m.day, 2);
        add("-");
        add(m.hour, 2);
        add(m.minute, 2);
        add(m.second, 2);
        add("-");
        add(m.millisecond, 3);
    }
};

void readMemoryMap()
{
    memoryMapLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (memoryMapLength + 1 < sizeof memoryMap) {
        const ssize_t n = ::read(fd, memoryMap + memoryMapLength, sizeof memoryMap - 1 - memoryMapLength);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        memoryMapLength += std::size_t(n);
    }
    memoryMap[memoryMapLength] = '\0';
    ::close(fd);
}

// Leaves p at the first character that is not a lower-case hex digit, so the caller can go on from
// there. Without any digit the value is 0.
std::uint64_t parseHex(const char*& p)
{
    std::uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + std::uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + std::uint64_t(c - 'a' + 10);
        else
            return value;
    }
}

// The file name of the module mapped at `address` ("???" when none), into `name`.
void moduleAt(std::uint64_t address, char* name, std::size_t size)
{
    copyText(name, size, "???");
    const char* line = memoryMap;
    while (*line) {
        const char* p = line;
        // A line begins with its range, as in "7f10a000-7f10b000 r-xp"; the end address is not
        // part of the range.
        const std::uint64_t start = parseHex(p);
        if (*p == '-')
            ++p;
        const std::uint64_t end = parseHex(p);
        const char* lineEnd = p;
        while (*lineEnd && *lineEnd != '\n')
            ++lineEnd;
        if (address >= start && address < end) {
            // The path is the last field; the module's name is its last component.
            const char* path = nullptr;
            for (const char* q = p; q < lineEnd; ++q) {
                // Each slash replaces the one before, so path ends at the last slash. A bracket
                // counts only while nothing was found, which keeps names such as "[vdso]".
                if (*q == '/' || (*q == '[' && !path))
                    path = q;
            }
            if (path) {
                const char* base = path;
                for (const char* q = path; q < lineEnd; ++q) {
                    if (*q == '/')
                        base = q + 1;
                }
                std::size_t n = 0;
                while (base + n < lineEnd && n + 1 < size) {
                    name[n] = base[n];
                    ++n;
                }
                name[n] = '\0';
            }
            return;
        }
        line = *lineEnd ? lineEnd + 1 : lineEnd;
    }
}

void writeBacktrace(ReportWriter& out, ucontext_t* signalContext)
{
    unw_cursor_t cursor;
    unw_context_t context;
    int started;
    if (signalContext) {
        // Starts from the registers at the moment of the signal, so frame 0 is the interrupted
        // code and not this handler. The flag tells libunwind that the first address is an exact
        // instruction and not a return address.
        started = unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(signalContext), UNW_INIT_SIGNAL_FRAME);
    } else {
        // For std::terminate there is no interrupted context, so the walk starts here and the
        // first frames are the handler's own.
        unw_getcontext(&context);
        started = unw_init_local(&cursor, &context);
    }
    if (started != 0) {
        out.text("(no backtrace)\n");
        return;
    }
    readMemoryMap();
    for (int frame = 0; frame < maximumFrames; ++frame) {
        unw_word_t ip = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        char module[64];
        // A return address may lie just past its caller's module.
        moduleAt(frame == 0 ? ip : ip - 1, module, sizeof module);
        char symbol[512];
        unw_word_t offset = 0;
        // -UNW_ENOMEM means that the name was cut to fit the buffer; the part that fits is still
        // printed.
        const int named = unw_get_proc_name(&cursor, symbol, sizeof symbol, &offset);

        NameBuilder number;
        number.add(frame, frame < 10 ? 1 : frame < 100 ? 2 : 3);
        out.padded(number.text, 4).padded(module, 32).hex(ip).text(" ");
        if (named == 0 || named == -UNW_ENOMEM)
            out.text(symbol).text(" + ").decimal(offset);
        else
            out.text("???");
        out.text("\n");
        // Zero means the outermost frame was reached and a negative value is an error. Either way
        // the frames written so far stay in the report.
        if (unw_step(&cursor) <= 0)
            break;
    }
}

// Writes the report; `signal` is 0 for std::terminate.
void writeReport(int signal, const siginfo_t* info, ucontext_t* context)
{
    // Taken once, so that the file name and the "Date/Time:" line agree.
    const Moment m = now();
    NameBuilder name;
    name.add(facts.folder);
    name.add("/");
    name.add(facts.executableName);
    name.add("_");
    name.addDate(m);
    name.add("_");
    name.add(facts.hostName);
    name.add(".crash");
    NameBuilder partial;
    partial.add(name.text);
    partial.add(".part");

    // O_EXCL refuses a file or link that already has this name, and the mode lets only the user
    // read the report.
    int fd = ::open(partial.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The folder was made at installation but may have been removed since. mkdir makes just the
    // last level, so a missing parent folder means no report.
    if (fd < 0 && errno == ENOENT) {
        ::mkdir(facts.folder, 0700);
        fd = ::open(partial.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return;

    const pid_t thread = currentThread();
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    {
        // The block ends the writer's life before fsync and close, because its destructor still
        // writes the buffered rest to fd.
        ReportWriter out(fd);
        out.text("Process:         ").text(facts.executableName).text(" [").decimal(std::uint64_t(::getpid())).text("]\n");
        out.text("Path:            ").text(facts.executablePath).text("\n");
        out.text("Identifier:      ").text(facts.identifier).text("\n");
        out.text("Version:         ").text(facts.version).text("\n");
        out.text("Parent Process:  [").decimal(std::uint64_t(::getppid())).text("]\n");
        out.text("User ID:         ").decimal(std::uint64_t(::getuid())).text("\n\n");
        out.text("Date/Time:       ");
        out.decimal(std::uint64_t(m.year), 4).text("-").decimal(std::uint64_t(m.month), 2).text("-");
        out.decimal(std::uint64_t(m.day), 2).text(" ").decimal(std::uint64_t(m.hour), 2).text(":");
        out.decimal(std::uint64_t(m.minute), 2).text(":").decimal(std::uint64_t(m.second), 2).text(".");
        out.decimal(std::uint64_t(m.millisecond), 3).text(" +0000\n");
        out.text("OS Version:      ").text(facts.osVersion).text("\n");
        out.text("Report Version:  1\n\n");
        if (signal != 0) {
            out.text("Exception Type:  ").text(signalName(signal)).text("\n");
            out.text("Exception Codes: ");
            if (const char* code = signalCodeName(signal, info ? info->si_code : 0))
                out.text(code);
            else
                out.text("code ").signedDecimal(info ? info->si_code : 0);
            // For these signals si_addr is the address the fault concerns: the memory accessed for
            // SIGSEGV and SIGBUS, the instruction for SIGILL and SIGFPE.
            if (info && (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE))
                out.text(" at ").hex(std::uint64_t(reinterpret_cast<std::uintptr_t>(info->si_addr)));
            out.text("\n");
        } else {
            out.text("Exception Type:  std::terminate (SIGABRT)\n");
        }
        out.text("Crashed Thread:  ").decimal(std::uint64_t(thread)).text("  ").text(threadName).text("\n\n");
        if (signal == 0)
            out.text("Application Specific Information:\n").text(terminateReason).text("\n\n");
        out.text("Thread ").decimal(std::uint64_t(thread)).text(" Crashed:\n");
        writeBacktrace(out, context);
        out.text("\n");
    }
    ::fsync(fd);
    ::close(fd);
    // Complete reports only: the reporter never sees one half written.
    ::rename(partial.text, name.text);
}

// Claims the report for this thread. A second crash on another thread waits for the
// first report: the process ends when that one is done.
bool claimReport()
{
    const pid_t self = currentThread();
    pid_t expected = 0;
    // No thread has id 0, so 0 means unclaimed. On failure, expected receives the id of the thread
    // that holds the claim.
    if (reportingThread.compare_exchange_strong(expected, self))
        return true;
    if (expected != self) {
        for (;;) {
            timespec second{1, 0};
            ::nanosleep(&second, nullptr);
        }
    }
    // This thread already holds the claim: it crashed while writing, or its report for
    // std::terminate is done and abort now raises SIGABRT. Answering false prevents recursion and
    // a second file.
    return false;
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (claimReport())
        writeReport(signal, info, static_cast<ucontext_t*>(context));

    // On to the handler before ours (an ignored fatal signal is not ignored here).
    struct sigaction previous = previousActions[signal];
    // The flag is tested first because sa_handler is meaningful only without SA_SIGINFO.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
        previous.sa_handler = SIG_DFL;
        previous.sa_flags = 0;
    }
    ::sigaction(signal, &previous, nullptr);
    // A fault raised by the processor comes back when the handler returns, and then meets
    // the restored handler; a signal that was sent (abort, raise, kill) or a trap that
    // has been stepped over must be raised again.
    const bool fault = (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE)
                       && info && info->si_code > 0;
    // The signal is blocked while its handler runs, so the raised one stays pending and reaches
    // the restored handler when this function returns.
    if (!fault)
        ::raise(signal);
    errno = savedErrno;
}

// Allocates and throws, so it is only for the terminate path and not for the signal handler.
void describeUncaughtException()
{
    QByteArray reason = "terminate called without an active exception";
    if (std::current_exception()) {
        QByteArray type = "an exception";
        if (const std::type_info* info = abi::__cxa_current_exception_type()) {
            int status = 0;
            // The demangled name comes from malloc and must be freed here; when demangling fails
            // the raw name is used.
            char* demangled = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
            type = status == 0 && demangled ? QByteArray(demangled) : QByteArray(info->name());
            std::free(demangled);
        }
        reason = "terminate called after throwing an instance of '" + type + "'";
        // Throwing the exception again is how its what() text is reached. The catch-all keeps
        // types not derived from std::exception from escaping; for them only the type is named.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& e) {
            reason += QByteArray("\n  what():  ") + e.what();
        } catch (...) {
        }
    }
    copyText(terminateReason, sizeof terminateReason, reason.constData());
}

[[noreturn]] void onTerminate()
{
    // Must come before writeReport, which prints terminateReason.
    describeUncaughtException();
    if (claimReport())
        writeReport(0, nullptr, nullptr);
    // The standard handler says what was thrown and aborts.
    if (previousTerminate)
        previousTerminate();
    // Reached when there was no earlier handler or it returned. The SIGABRT then passes through
    // onFatalSignal, which writes no second report.
    std::abort();
}

void gatherFacts()
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    const QString folder = diagnosticReportsFolder();
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    keep(facts.folder, sizeof facts.folder, folder);
    keep(facts.executableName, sizeof facts.executableName, executableName());
    // The link leads to the real path of the running program, however it was started.
    keep(facts.executablePath, sizeof facts.executablePath,
         QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    keep(facts.identifier, sizeof facts.identifier,
         bundle.objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString());
    keep(facts.version, sizeof facts.version,
         QStringLiteral("%1 (%2)").arg(bundle.objectForInfoDictionaryKey(platform::CFBundleShortVersionStringKey).toString(),
                                       bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString()));
    keep(facts.osVersion, sizeof facts.osVersion,
         QStringLiteral("%1 (%2 %3)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion()));
    keep(facts.hostName, sizeof facts.hostName, fileNameSafe(QSysInfo::machineHostName()));
}

// The unwinder sets itself up at its first use; that happens now rather than in a
// signal handler.
void warmUpUnwinder()
{
    unw_context_t context;
    unw_cursor_t cursor;
    unw_getcontext(&context);
    if (unw_init_local(&cursor, &context) != 0)
        return;
    char symbol[128];
    unw_word_t offset;
    // A few frames are enough to run both the name lookup and the step once; the results are
    // thrown away.
    for (int i = 0; i < 4; ++i) {
        unw_get_proc_name(&cursor, symbol, sizeof symbol, &offset);
        if (unw_step(&cursor) <= 0)
            break;
    }
}

}  // namespace

void installCrashHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gatherFacts();
        warmUpUnwinder();

        stack_t current{};
        // An alternate stack that is already in place is kept. The setting belongs to the calling
        // thread alone.
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            stack_t stack{};
            stack.ss_sp = alternateStack;
            stack.ss_size = sizeof alternateStack;
            ::sigaltstack(&stack, nullptr);
        }
        for (const int signal : fatalSignals) {
            struct sigaction action{};
            action.sa_sigaction = onFatalSignal;
            // SA_ONSTACK moves the handler to the alternate stack; after a stack overflow the
            // normal one has no room to run it.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, &previousActions[signal]);
        }
        previousTerminate = std::set_terminate(onTerminate);
    });
}

}  // namespace tumblewire
