#pragma once
// Reading a figure from a file named by a person (the command line, the open
// dialog, a file dropped on the window). The file is untrusted: only a
// regular file of at most figure_export::kMaxFigureFileBytes is read, and
// what is read is handed to the recipe's reader.

#include <string>

#include "export/FigureRecipe.h"

figure_export::TRecipeReading ReadFigureFile(const std::string& path);

// "Could not open a figure from "PATH": REASON", the message a person reads.
std::string CouldNotOpen(const std::string& source, const std::string& reason);
