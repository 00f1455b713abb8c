#include "platform/ui/Workspace.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::ui {
namespace {

// Canonical where the path exists; otherwise absolute and cleaned, so that
// "." and ".." cannot step past the comparison.
QString canonical(const QString& path) {
    QFileInfo info(path);
    QString c = info.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
}

// The top directory of the volume holding path, found as the desktop trash
// convention does: walk up while the device number stays the same. Unlike the
// mount table, this gives the same answer in a chroot or a container.
QString volumeTop(const QString& path) {
    QString dir = canonical(QFileInfo(path).absolutePath());
    struct stat st {};
    while (::stat(QFile::encodeName(dir).constData(), &st) != 0) {  // the file or folders may be gone
        if (dir == "/") return {};
        dir = QFileInfo(dir).path();
    }
    while (dir != "/") {
        QString parent = QFileInfo(dir).path();
        struct stat up {};
        if (::stat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != st.st_dev) break;
        dir = parent;
    }
    return dir;
}

}  // namespace

bool Workspace::openFile(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool Workspace::openURL(const std::string& url) {
    QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    return u.isValid() && QDesktopServices::openUrl(u);
}

const std::vector<std::string>& Workspace::imageFileTypes() {
    static const std::vector<std::string> types = {"jpg", "jpeg", "jpe", "jfif", "png", "tif", "tiff", "bmp", "dib",
                                                   "gif", "webp", "jp2", "j2k", "jpf", "jpx", "j2c",
                                                   "eps", "pict", "pct"};
    return types;
}

bool Workspace::isImageFile(const std::string& path) {
    QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    if (type.name().startsWith("image/")) return true;
    for (const QString& parent : type.allAncestors())
        if (parent.startsWith("image/")) return true;
    return false;
}

std::vector<std::string> Workspace::trashFolders(const std::string& path) {
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList folders{dataHome + "/Trash"};
    QString top = volumeTop(QString::fromStdString(path));
    if (!top.isEmpty()) {
        QString uid = QString::number(getuid());
        QString base = top.endsWith('/') ? top : top + "/";
        folders << base + ".Trash/" + uid << base + ".Trash-" + uid;
    }
    std::vector<std::string> result;
    for (const QString& f : folders) result.push_back(canonical(f).toStdString());
    return result;
}

bool Workspace::isInTrash(const std::string& path) {
    QString file = canonical(QString::fromStdString(path));
    for (const std::string& folder : trashFolders(file.toStdString())) {
        QString f = QString::fromStdString(folder);
        if (file == f || file.startsWith(f + "/")) return true;
    }
    return false;
}

}  // namespace platform::ui
