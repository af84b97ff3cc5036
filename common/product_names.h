#pragma once

// The application's name and version, from which every name the installation leaves is made: the
// installation folder "Velomark1.511", the program "Velomark1.511.exe" in it, the shortcut and the
// launcher "VelomarkV1.511.lnk" and ".bat". The publisher's check takes them from here too.
inline constexpr char kProductName[] = "Velomark";
inline constexpr char kProductVersion[] = "1.511";
