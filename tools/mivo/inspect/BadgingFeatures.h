// The hardware features of the badging report: the features a manifest
// declares (alone or in feature groups), the features older platforms
// assumed from permissions, activity orientations and the lack of a touch
// screen, and the printing of a group with its feature lines.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "utils/String8.h"

struct Feature {
  bool required = false;
  int32_t version = 0;  // 0 when not given
};

struct FeatureGroup {
  quorvex::String8 label;
  // By name; adding a name again replaces its value.
  std::map<quorvex::String8, Feature> features;
  int32_t openGLESVersion = 0;
};

// A feature the package never declared but is taken to need.
struct ImpliedFeature {
  quorvex::String8 name;
  // True while only sdk-23 permissions imply it.
  bool impliedBySdk23 = false;
  std::set<quorvex::String8> reasons;
};

using ImpliedFeatures = std::map<quorvex::String8, ImpliedFeature>;

// Creates the entry when missing (with `bySdk23`); a false `bySdk23` clears
// an existing true one; adds the reason.
void addImpliedFeature(ImpliedFeatures* implied, const char* name, const quorvex::String8& reason,
                       bool bySdk23);

// The features a requested permission implies for an app targeting
// `targetSdk`.
void addImpliedFeaturesForPermission(int targetSdk, const quorvex::String8& permission,
                                     ImpliedFeatures* implied, bool bySdk23);

// Adds the features that a required feature `name` depends on as required
// features of `group` (the extension pack raises the group's OpenGL ES
// version instead).
void addParentFeatures(FeatureGroup* group, const quorvex::String8& name);

bool hasFeature(const char* name, const FeatureGroup& group, const ImpliedFeatures& implied);

// "feature-group:" and its indented lines; the default group also lists
// the implied features it does not declare.
void printFeatureGroup(const FeatureGroup& group);
void printDefaultFeatureGroup(const FeatureGroup& group, const ImpliedFeatures& implied);
