#pragma once
// The products the promotion window offers, read from the data file
// resources/promotion/products.json (compiled in), in its order. Each entry
// has the keys "appName", "imageName", "Desc" and "url"; an entry that lacks
// a name is skipped. Their icons are among the artwork by "imageName".

#include <map>
#include <string>
#include <vector>

namespace resources {

using PromotionEntry = std::map<std::string, std::string>;

std::vector<PromotionEntry> promotionEntries();
// The same reading from a file of that shape; empty when it is missing or malformed.
std::vector<PromotionEntry> promotionEntriesFromFile(const std::string& path);

}  // namespace resources
