#pragma once
// Local checks of a resident identity number: its length, digits, province code,
// date of birth and check character. Nothing here reaches the network.
#include <string_view>

class IDCardValidation {
 public:
  // 18 characters: CheckIDCard18; 15: CheckIDCard15; any other length is invalid.
  static bool CheckIDCard(std::string_view idNumber);
  // Seventeen digits (not starting with 0), then a digit or "x"/"X" that matches the
  // weighted check of the seventeen; a known province code; yyyyMMdd a real date.
  static bool CheckIDCard18(std::string_view idNumber);
  // The older form: fifteen digits, a known province code, yyMMdd in the 1900s.
  static bool CheckIDCard15(std::string_view idNumber);

  // A day that exists in the Gregorian calendar, years 1 to 9999.
  static bool IsDate(int year, int month, int day);
};
