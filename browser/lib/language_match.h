// The choice of a language from a ";"-separated list of language codes (the form in which an HII
// package list gives its languages). A candidate matches an entry that begins with the whole
// candidate ("en" matches "en-US"), and failing that the last entry that shares its language
// ("en-AU" matches "en-GB").
#pragma once

#include <initializer_list>
#include <string_view>

// The entry of `supported` chosen for the first candidate that yields one; empty when none does.
// The result points into `supported`, without its ";". A null candidate is skipped.
std::string_view FindBestLanguage(std::string_view supported,
                                  std::initializer_list<const char*> candidates);
