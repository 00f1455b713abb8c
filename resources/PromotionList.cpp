/*
 * Reads product entries from a JSON file into string maps. promotionEntries() registers the
 * compiled-in resource and then uses the same reader as any other path, so both follow the same
 * rules for bad input.
 */
#include "resources/PromotionList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

// The list lives in a static library, whose resource initialiser the linker
// would drop unless something refers to it.
static void initPromotionResources() { Q_INIT_RESOURCE(promotion); }

namespace resources {

std::vector<PromotionEntry> promotionEntriesFromFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A file that cannot be opened gives an empty list silently, while bad JSON or a top level
    // that is not an object is also reported on stderr.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        std::fprintf(stderr, "The product list %s cannot be read: %s\n", path.c_str(),
                     error.errorString().toUtf8().constData());
        return {};
    }
    std::vector<PromotionEntry> entries;
    for (const QJsonValue& value : doc.object().value("products").toArray()) {
        const QJsonObject product = value.toObject();
        PromotionEntry entry;
        // A missing or non-string value becomes an empty string, so all four keys are present in
        // every entry.
        for (const char* key : {"appName", "imageName", "Desc", "url"})
            entry[key] = product.value(key).toString().toStdString();
        if (!entry["appName"].empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<PromotionEntry> promotionEntries() {
    static const bool registered = (initPromotionResources(), true);
    (void)registered;
    return promotionEntriesFromFile(":/promotion/products.json");
}

}  // namespace resources
