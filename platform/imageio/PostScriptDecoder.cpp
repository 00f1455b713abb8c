// Encapsulated PostScript through Ghostscript. The interpreter runs as a
// process of its own, with a limit on its memory, so a program that never
// ends (PostScript is a full language) can be stopped, and a fault in it
// harms nothing here. It runs in
// its safe mode and reads the program from its input, so the PostScript
// starts no command and opens no file: the safe mode still lets it use the
// interpreter's temporary folder, which is a new empty one of its own. The
// page is fixed to the bounding box.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "platform/TemporaryDirectory.h"
#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

// Long enough for any picture a person draws; a loop that never ends is
// stopped here.
constexpr int kTimeLimitMs = 10000;
// Enough for any drawing, since the page is rendered in bands; a program
// that hoards memory ends with an error here.
constexpr int kMemoryLimitKb = 512 * 1024;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

}  // namespace

QImage decodeEps(const QByteArray& bytes, const ImageHeader& header, std::string* reason) {
    if (header.width <= 0 || header.height <= 0) return refused(reason, "the PostScript states no bounding box");
    if (!sizeAllowed(header.width, header.height, reason)) return {};
    if (header.postScriptLength == 0 || header.postScriptOffset + header.postScriptLength > size_t(bytes.size()))
        return refused(reason, "the PostScript is missing");
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) return refused(reason, "Ghostscript (gs), which renders PostScript, is not installed");

    // The picture's own page-ending and state stay inside save and restore;
    // its bounding box's corner is moved to the page's.
    QByteArray program = "save /showpage {} def " + QByteArray::fromStdString(number(-header.boundingX)) + " " +
                         QByteArray::fromStdString(number(-header.boundingY)) + " translate\n";
    program += bytes.mid(qsizetype(header.postScriptOffset), qsizetype(header.postScriptLength));
    program += "\nrestore showpage\n";

    const QStringList arguments = {"-q", "-K" + QString::number(kMemoryLimitKb), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT",
                                   "-sstdout=%stderr",  // the program's own output stays out of the picture
                                   "-sDEVICE=pngalpha", "-r72",
                                   "-dDEVICEWIDTHPOINTS=" + QString::number(header.width),
                                   "-dDEVICEHEIGHTPOINTS=" + QString::number(header.height), "-dFIXEDMEDIA",
                                   "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=-", "-"};
    const std::string privateFolder = temporaryDirectory();
    if (privateFolder.empty()) return refused(reason, "there is no temporary folder for Ghostscript");
    QTemporaryDir scratch(QString::fromStdString(privateFolder) + "/postscript-XXXXXX");
    if (!scratch.isValid()) return refused(reason, "there is no temporary folder for Ghostscript");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) environment.insert(name, scratch.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(scratch.path());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(gs, arguments);
    if (!process.waitForStarted(kTimeLimitMs)) return refused(reason, "Ghostscript (gs) could not be started");
    process.write(program);
    process.closeWriteChannel();
    if (!process.waitForFinished(kTimeLimitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return refused(reason, "the PostScript did not finish in time");
    }
    const QByteArray png = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || png.isEmpty())
        return refused(reason, "the PostScript could not be rendered");
    QImage image;
    if (!image.loadFromData(png, "PNG") || image.width() != header.width || image.height() != header.height)
        return refused(reason, "the PostScript could not be rendered");
    return image;
}

}  // namespace platform::imageio::decoders
