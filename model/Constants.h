/*
 * Fixed texts compiled into the program; the clipboard card ends with NomeProgramma and
 * AutoreSigla in lower case, so editing either changes it.
 */
#pragma once
// The program's own constants.
namespace costanti {
constexpr const char* NomeProgramma = "Rubrica Clienti e Fornitori";
constexpr const char* AutoreNome = "Gruppo";
constexpr const char* AutoreCognome = "Rubrica";
constexpr const char* AutoreSigla = "GR-Soft";
constexpr const char* PostaAutore = "rubrica@example.org";
constexpr const char* SitoAutore = "www.example.org/rubrica";
}  // namespace costanti
