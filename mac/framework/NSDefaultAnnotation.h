// One slot of a modality's default annotation list (a prefix, an element whose value is shown, a
// suffix), and the twelve per-modality lists with their built-in contents and storage.
#pragma once

#include "MacTypes.h"
#include "NSMutableArray.h"

#include <array>
#include <map>
#include <string>

class NSCoder;

constexpr int kDefaultAnnotationModalities = 12;
constexpr int kDefaultAnnotationSlots = 13;

class NSDefaultAnnotation
{
  public:
    NSDefaultAnnotation() = default;
    NSDefaultAnnotation(NSString prefix, NSInteger group, NSInteger element, NSString suffix)
        : strPrefix(std::move(prefix)), nGroup(group), nElement(element), strSuffix(std::move(suffix))
    {
    }

    void encodeWithCoder(NSCoder& coder) const;
    void initWithCoder(NSCoder& coder);

    NSString strPrefix;
    NSInteger nGroup = 0; // group 0 and element 0: no element value
    NSInteger nElement = 0;
    NSString strSuffix;

    bool operator==(const NSDefaultAnnotation&) const = default;

    // The built-in list of a modality index (0-11) appended to the array; other indexes add nothing.
    static void loadDefaultsOfModality_withTags(int index, const NSMutableArray<NSDefaultAnnotation>& tags);
    // The stored list of the index replaces the global entry; without one the built-in list fills tags.
    static void readModality_withTags(int index, const NSMutableArray<NSDefaultAnnotation>& tags);
    static void readAllDefaultModalities();
    // Writes the first 13 entries, an incomplete list padded with empty slots.
    static void writeModality(int index);
    static void writeAllDefaultModalities();
    // By modality code; an unknown code does nothing.
    static void getAnnotationTagsOfModality_withTags(const NSString& modality,
                                                     const NSMutableArray<NSDefaultAnnotation>& tags);

    static NSString keyOfModality(int index);
};

extern const char* const modality_names[kDefaultAnnotationModalities];
// Code to index; looking up any other code with [] yields 0, the CT list.
extern std::map<std::string, int> modality_map;
extern std::array<NSMutableArray<NSDefaultAnnotation>, kDefaultAnnotationModalities> g_arDefaultAnnotation;
