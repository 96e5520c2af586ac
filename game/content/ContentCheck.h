#pragma once
// Validates the shipped content: every table parses cleanly, every id a table names
// resolves (items to templates, levels to layouts and scenes, goals and rewards to
// items), the views and scene objects the code looks up exist, and every file the
// game loads reads as its kind does (templates and scenes build, materials and
// atlases parse, textures and sounds decode). Writes one line per problem, each once; returns their number.
#include <ostream>

int RunContentCheck(std::ostream& out);
