// The implementation classes of the product's nodes, as model files and IsA name them.
#pragma once

#include <string_view>

namespace qor {

inline constexpr const char* kPlmParameterClass = "PCCMemPlmParameter";
inline constexpr const char* kUsageClass = "PCCMemParameterUsage";
inline constexpr const char* kAggregationClass = "PCCMemParameterAggregation";
inline constexpr const char* kComputedClass = "PCCMemComputedParameter";
inline constexpr const char* kPortClass = "PCCMemParameterPort";
/// Objects of the product tree (the root among them).
inline constexpr const char* kObjectClass = "PLMProductObject";
/// The implementation type that the parameter reorder extension is registered for.
inline constexpr const char* kReorderType = "Reorder_PlmParameter";

/// True for the four classes a parameter entry may name.
bool IsParameterClass(std::string_view name);
/// True for the five classes a navigation entry may name (the four and the port class).
bool IsNavigationClass(std::string_view name);

/// Creates the meta-classes of the node classes and declares the reorder type for the parameter
/// classes. Runs when the platform library is loaded; calling it again changes nothing.
void DeclareParameterClasses();

} // namespace qor
