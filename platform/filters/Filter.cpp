/*
 * A filter is a list of values laid over a description that supplies the keys, the defaults and
 * the output function. Values and described inputs are matched by index, and keys are found by
 * linear search. Setting a value only stores it; work starts when outputImage() hands the filter
 * to the description's function, which can read inputs back through the typed getters.
 */
#include "platform/filters/Filter.h"

#include "platform/filters/FilterRegistry.h"

namespace platform::filters {

FilterRef Filter::filterWithName(const std::string& name) {
    const FilterDescription* d = findFilterDescription(name);
    return d ? std::make_shared<Filter>(*d) : nullptr;
}

// Only the description's address is kept, so it must outlive the filter. Every value starts as
// monostate, meaning not set.
Filter::Filter(const FilterDescription& description)
    : description_(&description), values_(description.inputs.size()) {}

const std::string& Filter::name() const { return description_->name; }

std::vector<std::string> Filter::inputKeys() const {
    std::vector<std::string> keys;
    for (const FilterInput& in : description_->inputs) keys.push_back(in.key);
    return keys;
}

bool Filter::hasInputKey(const std::string& key) const {
    for (const FilterInput& in : description_->inputs)
        if (in.key == key) return true;
    return false;
}

void Filter::setDefaults() {
    // Defaults are not copied in: clearing a slot makes later reads fall back to the description.
    for (FilterValue& v : values_)
        if (!std::holds_alternative<FilterImageRef>(v)) v = std::monostate();
}

bool Filter::setValue(const FilterValue& value, const std::string& key) {
    for (size_t i = 0; i < values_.size(); ++i)
        if (description_->inputs[i].key == key) {
            values_[i] = value;
            return true;
        }
    return false;
}

FilterValue Filter::valueForKey(const std::string& key) const {
    for (size_t i = 0; i < values_.size(); ++i)
        if (description_->inputs[i].key == key)
            return std::holds_alternative<std::monostate>(values_[i]) ? description_->inputs[i].defaultValue
                                                                       : values_[i];
    return {};
}

template <class T>
T Filter::read(const std::string& key) const {
    for (size_t i = 0; i < values_.size(); ++i) {
        if (description_->inputs[i].key != key) continue;
        // The stored value wins if it holds a T, then the default, then T{}. With a default of
        // 10.0, a Vector stored under that key makes numberForKey give 10, while an unknown key
        // gives 0. A null image that was set still counts as an image, so it is returned instead
        // of the default.
        if (const T* v = std::get_if<T>(&values_[i])) return *v;
        if (const T* d = std::get_if<T>(&description_->inputs[i].defaultValue)) return *d;
        break;
    }
    return T{};
}

double Filter::numberForKey(const std::string& key) const { return read<double>(key); }
Vector Filter::vectorForKey(const std::string& key) const { return read<Vector>(key); }
Color Filter::colorForKey(const std::string& key) const { return read<Color>(key); }
FilterImageRef Filter::imageForKey(const std::string& key) const { return read<FilterImageRef>(key); }
AffineTransform Filter::transformForKey(const std::string& key) const { return read<AffineTransform>(key); }
FilterData Filter::dataForKey(const std::string& key) const { return read<FilterData>(key); }

FilterImageRef Filter::outputImage() const { return description_->output(*this); }

}  // namespace platform::filters
