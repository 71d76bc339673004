// Vectorsmith: converts one EPS (or PostScript) file into one PDF file.
//
//   Vectorsmith input.eps output.pdf
//
// Exit status 0 when the PDF at the second path is complete, 255 on any failure, with
// one of the fixed messages on standard error. The interpreter's own notes go to
// standard output as "\nMessage: <text>\n". The program reads no configuration and
// touches no file but its two arguments.
//
// The conversion runs in Ghostscript's library (pdfwrite, -dSAFER); this program is
// the only part of the system that links it.

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kFailure = 255;

// The interpreter writes its notes in arbitrary chunks; they are collected into lines
// and each line is reported as one message. A message is at most 255 ASCII characters;
// one that is not ASCII is skipped.
class MessageSink {
public:
    explicit MessageSink(FILE* stream) : m_stream(stream) {}

    void write(const char* text, int length)
    {
        for (int i = 0; i < length; ++i) {
            if (text[i] == '\n')
                flush();
            else
                m_line.push_back(text[i]);
        }
    }

    void flush()
    {
        if (!m_line.empty() && m_line.size() <= 255 && isAscii(m_line))
            std::fprintf(m_stream, "\nMessage: %s\n", m_line.c_str());
        m_line.clear();
    }

private:
    static bool isAscii(const std::string& s)
    {
        for (unsigned char c : s)
            if (c >= 0x80)
                return false;
        return true;
    }

    FILE* m_stream;
    std::string m_line;
};

int GSDLLCALL readNothing(void*, char*, int)
{
    return 0;   // the interpreter never reads standard input
}

int GSDLLCALL writeMessage(void* handle, const char* text, int length)
{
    static_cast<MessageSink*>(handle)->write(text, length);
    return length;
}

// The interpreter takes "-..." and "@..." arguments as switches and argument files:
// a relative path is anchored so that it is always read as a file name.
std::string asFileArgument(const char* path)
{
    return path[0] == '/' ? std::string(path) : std::string("./") + path;
}

// In an output file name "%" starts a page-number template; the name is taken literally.
std::string literalOutputName(const std::string& path)
{
    std::string out;
    for (char c : path) {
        out.push_back(c);
        if (c == '%')
            out.push_back('%');
    }
    return out;
}

bool canRead(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool canWrite(const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Under -dSAFER the interpreter may still write in its temporary folder. Give it a
// private one, so that a document cannot write into the shared temporary folder
// (where the application keeps its own converted files).
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vectorsmith-XXXXXX";
        if (mkdtemp(pattern.data())) {
            m_path = pattern;
            setenv("TMPDIR", m_path.c_str(), 1);
            setenv("TEMP", m_path.c_str(), 1);
        }
    }
    ~PrivateTemporaryFolder()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }

private:
    std::string m_path;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return kFailure;
    const char* input = argv[1];
    const char* output = argv[2];

    const bool inputOK = canRead(input);
    const bool outputOK = canWrite(output);
    if (!inputOK)
        std::fputs("Couldn't create eps provider\n", stderr);
    if (!outputOK)
        std::fputs("Couldn't create pdf consumer\n", stderr);
    if (!inputOK || !outputOK)
        return kFailure;

    PrivateTemporaryFolder temporaryFolder;
    void* instance = nullptr;
    if (gsapi_new_instance(&instance, nullptr) < 0 || !instance) {
        std::fputs("Couldn't create converter object!\n", stderr);
        return kFailure;
    }

    MessageSink sink(stdout);
    gsapi_set_stdio_with_handle(instance, readNothing, writeMessage, writeMessage, &sink);
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);

    const std::string outputArg = "-sOutputFile=" + literalOutputName(asFileArgument(output));
    const std::string inputArg = asFileArgument(input);
    const char* args[] = {
        "Vectorsmith", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT", "-sDEVICE=pdfwrite",
        "-dEPSCrop", outputArg.c_str(), "-f", inputArg.c_str(),
    };
    int code = gsapi_init_with_args(instance, int(std::size(args)), const_cast<char**>(args));
    const int exitCode = gsapi_exit(instance);
    if (code == gs_error_Quit)
        code = 0;
    sink.flush();
    gsapi_delete_instance(instance);

    if (code < 0 || exitCode < 0) {
        std::fputs("EPS conversion failed!\n", stderr);
        return kFailure;
    }
    return 0;
}
