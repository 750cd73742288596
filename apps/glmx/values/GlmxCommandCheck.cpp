/*
 * Gives the shared command check the heading and title its box shows.
 */
#include "values/GlmxCommandCheck.h"

#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace {

constexpr char kNotTakenText[] = "The GLMX did not carry out these commands:";

}  // namespace

GlmxCommandCheck::GlmxCommandCheck() : CommandCheck(kNotTakenText, kProgramTitle) {}

}  // namespace kv::glmx
