#pragma once
// The three archives: menu caption (also the display name) and file name.
struct ArchiveName {
  const char* caption;
  const char* file;
};
constexpr ArchiveName kArchivi[3] = {
    {"Rubrica", "Rubrica.dat"}, {"Rubrica Due", "Rubrica2.dat"}, {"Rubrica Tre", "Rubrica3.dat"}};
