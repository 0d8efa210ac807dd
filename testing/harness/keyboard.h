// SPDX-License-Identifier: GPL-2.0-or-later
// A console keyboard for the stand-in, named in C++, and the worked example
// of scanlist's table: the keyboard and, written out, what scanlist prints
// for it. scanlist_test runs the program on it; the VM tier renders it to
// anchor its renderer, which reads the tables of a real kernel.
#pragma once

#include <string>
#include <vector>

namespace harness {

// One KDGETKEYCODE answer: a keycode, or a refusal with an error number.
struct key_answer {
    bool ok = false;
    int error = 0;
    unsigned keycode = 0;
};

// A console keyboard for the stand-in, named in C++: every scancode
// answers as the default (its own number, a keycode, or a refusal) unless
// a range says otherwise. script() is the stand-in's line for it on
// standard input, answers() what it answers for each scancode 0 to 255.
class keyboard {
  public:
    static keyboard identity();
    static keyboard all(unsigned keycode);
    static keyboard refusing(int error);

    keyboard &map(unsigned scancode, unsigned keycode)
    {
        return map(scancode, scancode, keycode);
    }
    keyboard &map(unsigned first, unsigned last, unsigned keycode);
    keyboard &refuse(unsigned scancode, int error)
    {
        return refuse(scancode, scancode, error);
    }
    keyboard &refuse(unsigned first, unsigned last, int error);

    std::string script() const;
    std::vector<key_answer> answers() const;

  private:
    struct range {
        unsigned first, last;
        key_answer answer;
    };
    bool same_as_scancode = false;
    key_answer rest{};
    std::vector<range> ranges;
};

// The worked example: scancode 0 refused, so the prefix 1 to 88 is taken
// for granted; 89 answers 124, 90 to 94 answer 0, 95 is unknown.
keyboard worked_example();
inline constexpr char worked_example_table[] =
    "Plain scancodes xx (hex) versus keycodes (dec)\n"
    "0 is an error; for 1-88 (0x01-0x58) scancode equals keycode\n"
    "\n"
    " 0x58:   88 124   0   0   0   0   0   -\n"
    " 0x60:   96  97  98  99 100 101 102 103\n"
    " 0x68:  104 105 106 107 108 109 110 111\n"
    " 0x70:  112 113 114 115 116 117 118 119\n"
    " 0x78:  120 121 122 123 124 125 126 127\n"
    "\n"
    "Escaped scancodes e0 xx (hex)\n"
    "\n"
    "e0 00:  128 129 130 131 132 133 134 135\n"
    "e0 08:  136 137 138 139 140 141 142 143\n"
    "e0 10:  144 145 146 147 148 149 150 151\n"
    "e0 18:  152 153 154 155 156 157 158 159\n"
    "e0 20:  160 161 162 163 164 165 166 167\n"
    "e0 28:  168 169 170 171 172 173 174 175\n"
    "e0 30:  176 177 178 179 180 181 182 183\n"
    "e0 38:  184 185 186 187 188 189 190 191\n"
    "e0 40:  192 193 194 195 196 197 198 199\n"
    "e0 48:  200 201 202 203 204 205 206 207\n"
    "e0 50:  208 209 210 211 212 213 214 215\n"
    "e0 58:  216 217 218 219 220 221 222 223\n"
    "e0 60:  224 225 226 227 228 229 230 231\n"
    "e0 68:  232 233 234 235 236 237 238 239\n"
    "e0 70:  240 241 242 243 244 245 246 247\n"
    "e0 78:  248 249 250 251 252 253 254 255\n";

} // namespace harness
