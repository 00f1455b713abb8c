#include "resources/BundleResources.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace resources {

namespace {

using Key = std::pair<std::string, std::string>;

struct Table {
    std::mutex mutex;
    std::map<Key, std::string> paths{
        {{"haarcascade_frontalface_alt", "xml"}, "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml"},
    };
};

Table& table() {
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
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

void setPathForResource(const std::string& name, const std::string& type, const std::string& path) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.paths[{name, type}] = path;
}

}  // namespace resources
