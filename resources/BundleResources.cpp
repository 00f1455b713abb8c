#include "resources/BundleResources.h"

#include <QFileInfo>

#include <map>
#include <mutex>
#include <utility>

// The model lives in a static library, whose resource initialiser the
// linker would drop unless something refers to it.
static void initModelResources() { Q_INIT_RESOURCE(model); }

namespace resources {

namespace {

using Key = std::pair<std::string, std::string>;

struct Table {
    std::mutex mutex;
    std::map<Key, std::string> paths{
        {{"haarcascade_frontalface_alt", "xml"}, "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml"},
        {{"Vistrane", "momd"}, ":/model/Vistrane.momd"},
    };
};

Table& table() {
    static const bool registered = (initModelResources(), true);
    (void)registered;
    static Table t;
    return t;
}

}  // namespace

std::string pathForResource(const std::string& name, const std::string& type) {
    std::string path;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.paths.find({name, type});
        if (it == t.paths.end()) return {};
        path = it->second;
    }
    // Our own resources are compiled in (":/…"); Qt reads them as files.
    return QFileInfo(QString::fromStdString(path)).isFile() ? path : std::string();
}

void setPathForResource(const std::string& name, const std::string& type, const std::string& path) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.paths[{name, type}] = path;
}

}  // namespace resources
