#pragma once
// One value per value of an enumeration, authored with the content. TEnum lists its declared values
// through EnumValues<TEnum>::values (ascending), which the enumeration's owner specialises.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <vector>

template <class TEnum> struct EnumValues;

template <class TValue, class TEnum> class EnumDataContainer {
public:
    EnumDataContainer() = default;
    explicit EnumDataContainer(std::vector<TValue> values, TEnum type = TEnum{})
        : content(std::move(values)), enumType(type) {}

    std::vector<TValue> content;
    TEnum enumType{};

    /// content[i]; an index outside the content throws std::out_of_range.
    TValue& operator[](size_t i) { return content.at(i); }
    const TValue& operator[](size_t i) const { return content.at(i); }
    size_t Length() const { return content.size(); }
    /// The index-th declared value of TEnum in ascending order; out of range throws std::out_of_range.
    static TEnum GetEnumType(size_t index) { return EnumValues<TEnum>::values.at(index); }
};
