/*
 * Checks an identity number by its form alone. CheckIDCard picks the rule by length, and both
 * rules then go from digits to province to birth date, the 18-character form ending with its check
 * character. The order matters: Number and the weighted sum do no checks of their own and rely on
 * the digits having been verified first.
 */
#include "services/identity/IDCardValidation.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace {

// Two-digit codes with a separator, so entries start at every third position.
constexpr std::string_view kProvinces =
    "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x71x81x82x91";
constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr std::string_view kCheckChars = "10x98765432";

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits only, so no sign or space slips through; false on overflow.
bool ParseInt64(std::string_view s, int64_t& out) {
  if (!AllDigits(s)) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Expects digits only; callers here pass at most four, so the sum cannot overflow.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool KnownProvince(std::string_view id) {
  const std::string_view code = id.substr(0, 2);
  // Steps by whole entries, so a pair that straddles a separator is never compared.
  for (size_t i = 0; i + 2 <= kProvinces.size(); i += 3)
    if (kProvinces.substr(i, 2) == code) return true;
  return false;
}

}  // namespace

bool IDCardValidation::IsDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Month 2 gets one more day in a leap year: 2000 has 29, 1900 has 28.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IDCardValidation::CheckIDCard(std::string_view idNumber) {
  if (idNumber.size() == 18) return CheckIDCard18(idNumber);
  if (idNumber.size() == 15) return CheckIDCard15(idNumber);
  return false;
}

bool IDCardValidation::CheckIDCard18(std::string_view id) {
  if (id.size() != 18) return false;
  int64_t head = 0;
  // The bound is the smallest 17-digit number without a leading zero.
  if (!ParseInt64(id.substr(0, 17), head) || head < 10'000'000'000'000'000) return false;
  std::string whole(id);
  // Lets an x pass the digit test below. The first 17 characters are already known to be digits,
  // so only the last can be one.
  for (char& c : whole)
    if (c == 'x' || c == 'X') c = '0';
  int64_t all = 0;
  if (!ParseInt64(whole, all)) return false;
  if (!KnownProvince(id)) return false;
  if (!IsDate(Number(id.substr(6, 4)), Number(id.substr(10, 2)), Number(id.substr(12, 2)))) return false;
  int sum = 0;
  // For 320102198808081237 the sum is 269, 269 % 11 is 5, and kCheckChars[5] is '7', the last
  // character.
  for (size_t i = 0; i < kWeights.size(); ++i) sum += (id[i] - '0') * kWeights[i];
  const char last = static_cast<char>(std::tolower(static_cast<unsigned char>(id[17])));
  return kCheckChars[sum % 11] == last;
}

bool IDCardValidation::CheckIDCard15(std::string_view id) {
  if (id.size() != 15) return false;
  int64_t all = 0;
  if (!ParseInt64(id, all) || all < 100'000'000'000'000) return false;
  if (!KnownProvince(id)) return false;
  // Two-digit years belong to the 1900s: 88 becomes 1988.
  return IsDate(1900 + Number(id.substr(6, 2)), Number(id.substr(8, 2)), Number(id.substr(10, 2)));
}
