/*
 * Turns draws from engine::Random into names, strings, colours, directions and positions. The text
 * functions go through Pick or PickChar, which turn an integer draw into an index into a constant
 * table, while the others build vectors from float draws. No state is held here apart from the
 * constant tables, so results depend on the arguments and on where the shared source stands.
 * Adding, removing or reordering a draw therefore shifts every later value when a run is replayed
 * from the same state.
 */
#include "game/framework/RandomExtensions.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/base/Random.h"

namespace CV::Velk::Utilities {

// The lists are content: their sizes are fixed, the names themselves our own choice.
const std::array<std::string_view, 77>& RandomExtensions::MaleNames() {
    // The size is part of the return type, so it must change here and in the header together. Too
    // many names fail to compile, but too few leave empty entries at the end that Pick can return.
    // "Jack" and "Noah" are each listed twice, which gives each a chance of 2 in 77 instead of 1
    // in 77.
    static constexpr std::array<std::string_view, 77> names{
        "James",   "John",      "Robert",  "Michael",  "William",  "David",  "Richard",  "Joseph",  "Thomas",
        "Charles", "Daniel",    "Matthew", "Anthony",  "Mark",     "Donald", "Steven",   "Paul",    "Andrew",
        "Joshua",  "Kenneth",   "Kevin",   "Brian",    "George",   "Edward", "Ronald",   "Timothy", "Jason",
        "Jeffrey", "Ryan",      "Jacob",   "Gary",     "Nicholas", "Eric",   "Jonathan", "Stephen", "Larry",
        "Justin",  "Scott",     "Brandon", "Benjamin", "Samuel",   "Frank",  "Gregory",  "Raymond", "Alexander",
        "Patrick", "Jack",      "Dennis",  "Jerry",    "Tyler",    "Aaron",  "Jose",     "Adam",    "Henry",
        "Nathan",  "Douglas",   "Zachary", "Peter",    "Kyle",     "Walter", "Ethan",    "Jeremy",  "Harold",
        "Keith",   "Christian", "Roger",   "Noah",     "Gerald",   "Carl",   "Terry",    "Sean",    "Austin",
        "Arthur",  "Lawrence",  "Jesse",   "Jack",     "Noah"};
    // Returning a reference is sound because the table is static and outlives the call.
    return names;
}

const std::array<std::string_view, 140>& RandomExtensions::FemaleNames() {
    // Pick reads the bounds from the array itself, so a resized table needs no change in
    // GetRandomName.
    static constexpr std::array<std::string_view, 140> names{
        "Mary",      "Patricia",  "Jennifer",  "Linda",    "Elizabeth",  "Barbara",   "Susan",    "Jessica",
        "Sarah",     "Karen",     "Nancy",     "Lisa",     "Betty",      "Margaret",  "Sandra",   "Ashley",
        "Kimberly",  "Emily",     "Donna",     "Michelle", "Dorothy",    "Carol",     "Amanda",   "Melissa",
        "Deborah",   "Stephanie", "Rebecca",   "Sharon",   "Laura",      "Cynthia",   "Kathleen", "Amy",
        "Shirley",   "Angela",    "Helen",     "Anna",     "Brenda",     "Pamela",    "Nicole",   "Emma",
        "Samantha",  "Katherine", "Christine", "Debra",    "Rachel",     "Catherine", "Carolyn",  "Janet",
        "Ruth",      "Maria",     "Heather",   "Diane",    "Virginia",   "Julie",     "Joyce",    "Victoria",
        "Olivia",    "Kelly",     "Christina", "Lauren",   "Joan",       "Evelyn",    "Judith",   "Megan",
        "Cheryl",    "Andrea",    "Hannah",    "Martha",   "Jacqueline", "Frances",   "Gloria",   "Ann",
        "Teresa",    "Kathryn",   "Sara",      "Janice",   "Jean",       "Alice",     "Madison",  "Doris",
        "Abigail",   "Julia",     "Judy",      "Grace",    "Denise",     "Amber",     "Marilyn",  "Beverly",
        "Danielle",  "Theresa",   "Sophia",    "Marie",    "Diana",      "Brittany",  "Natalie",  "Isabella",
        "Charlotte", "Rose",      "Alexis",    "Kayla",    "Lucy",       "Ella",      "Mia",      "Chloe",
        "Zoe",       "Lily",      "Ava",       "Nora",     "Ivy",        "Iris",      "Hazel",    "Violet",
        "Stella",    "Aurora",    "Clara",     "Eliza",    "Maya",       "Leah",      "Naomi",    "Ruby",
        "Alma",      "Freya",     "Greta",     "Ingrid",   "Lena",       "Mila",      "Nina",     "Petra",
        "Rosa",      "Selma",     "Tessa",     "Vera",     "Wanda",      "Yara",      "Zara",     "Elsa",
        "Dora",      "Edith",     "Flora",     "Gemma"};
    return names;
}

const std::array<std::string_view, 126>& RandomExtensions::PlaceNames() {
    // Some entries hold a blank, such as "Bramble Cove", so callers can't treat a place name as a
    // single word.
    static constexpr std::array<std::string_view, 126> names{
        "Amberfield",   "Ashford",      "Bayside",      "Beacon Hill",   "Birchwood",   "Blackwater",
        "Bramble Cove", "Bridgeport",   "Brookhaven",   "Cedar Falls",   "Clearwater",  "Cliffside",
        "Coldspring",   "Copperton",    "Crestview",    "Crystal Bay",   "Deepdale",    "Dover Ridge",
        "Dunmore",      "Eastwick",     "Elmstead",     "Emerald Vale",  "Fairhaven",   "Fallbrook",
        "Fernhill",     "Foxborough",   "Frostford",    "Glenwood",      "Goldcrest",   "Greenhollow",
        "Greystone",    "Harborview",   "Hartwell",     "Hazelmere",     "Highgate",    "Hillcrest",
        "Hollybrook",   "Ironbridge",   "Ivywood",      "Juniper Point", "Kestrel Bay", "Kingsbridge",
        "Lakeshore",    "Larkspur",     "Lindenfield",  "Long Meadow",   "Maplewood",   "Marble Falls",
        "Meadowbrook",  "Millbrook",    "Mistral",      "Moonbay",       "Northgate",   "Oakridge",
        "Old Harbor",   "Orchard Hill", "Pebble Beach", "Pinecrest",     "Pine Hollow", "Portwell",
        "Quarry End",   "Queensfield",  "Ravenwood",    "Redcliff",      "Ridgemont",   "Riverside",
        "Rockport",     "Rosewood",     "Saltmarsh",    "Sandhurst",     "Shadowbrook", "Silverlake",
        "Skyview",      "Southport",    "Springdale",   "Stonebridge",   "Stormhaven",  "Summerfield",
        "Sunnyvale",    "Swan Lake",    "Thornbury",    "Timberline",    "Tidewater",   "Upper Vale",
        "Valleyview",   "Westbrook",    "Whitecliff",   "Wildwood",      "Willowby",    "Windmere",
        "Winterset",    "Wolfhaven",    "Woodhaven",    "Yarrow",        "Yellow Bend", "Zephyr Point",
        "Applecross",   "Bellmont",     "Briar Glen",   "Calder",        "Dawnmere",    "Eldergrove",
        "Falconridge",  "Gullhaven",    "Heath End",    "Inverly",       "Jasper Bay",  "Kettering Mill",
        "Lowmoor",      "Merrow",       "Northwind",    "Oldcastle",     "Pennfold",    "Quillby",
        "Rushmere",     "Seabrook",     "Tallow",       "Umberton",      "Vinehurst",   "Wrenfield",
        "Amberley",     "Brightwater",  "Corrin",       "Drayton",       "Eastmere",    "Fenwick"};
    return names;
}

namespace {
template <class List> std::string Pick(const List& list) {
    // The upper bound of an integer draw is excluded, so 77 names give an index of 0 to 76. The
    // view is copied into a std::string that the caller owns.
    return std::string(list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))]);
}
char PickChar(std::string_view alphabet) {
    // The alphabet must not be empty, as there would be no valid index. For the 36 characters of
    // kStringAlphabet the index runs from 0 to 35.
    return alphabet[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(alphabet.size())))];
}
glm::vec3 UnitOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    // Dividing by a length of 0 would give NaN components, so very short vectors become zero
    // instead. For example, (0.3, 0.4, 0) has length 0.5 and becomes (0.6, 0.8, 0). Callers must
    // be ready for a zero result.
    return len < 1e-5f ? glm::vec3(0.f) : v / len;
}
} // namespace

std::string RandomExtensions::GetRandomString(int length) {
    std::string out;
    // Each character costs one draw, so a string of 8 takes 8 values from the shared source.
    for (int i = 0; i < length; ++i)
        out += PickChar(kStringAlphabet);
    return out;
}

std::string RandomExtensions::GetRandomName(bool isOnlyMale, bool isRandomGender, bool withSurname) {
    // Range(0, 2) gives 0 or 1, and 0 means male. The coin is the default and makes isOnlyMale
    // irrelevant, so a caller who wants only male names must pass true and then false. Without the
    // coin no value is drawn here.
    const bool male = isRandomGender ? engine::Random::Range(0, 2) == 0 : isOnlyMale;
    // Only the chosen branch runs, so one name costs one draw whichever list is used.
    std::string name = male ? Pick(MaleNames()) : Pick(FemaleNames());
    if (withSurname) {
        name += ' ';
        // This draw comes after the name's, so for the same starting state the first name is the
        // same with or without an initial.
        name += PickChar(kInitialAlphabet);
        name += '.';
    }
    return name;
}

std::string RandomExtensions::GetRandomCityName() { return Pick(PlaceNames()); }

glm::vec4 RandomExtensions::GetRandomColor() {
    // The channels are drawn in separate statements to fix their order as red, green, blue.
    const float r = engine::Random::Range(0.f, 1.f);
    const float g = engine::Random::Range(0.f, 1.f);
    const float b = engine::Random::Range(0.f, 1.f);
    return {r, g, b, 1.f};
}

glm::vec3 RandomExtensions::GetRandomDir() {
    const float x = engine::Random::Range(-1.f, 1.f);
    const float y = engine::Random::Range(-1.f, 1.f);
    // The raw point lies in a square, not a circle, so directions towards the corners come up more
    // often than those along the axes. Normalising changes the length only.
    return UnitOrZero({x, y, 0.f});
}

glm::vec3 RandomExtensions::GetRandomDirXZ() {
    const float x = engine::Random::Range(-1.f, 1.f);
    const float z = engine::Random::Range(-1.f, 1.f);
    // Same method as GetRandomDir, with the second draw placed on z and y held at 0.
    return UnitOrZero({x, 0.f, z});
}

glm::vec3 RandomExtensions::GetRandomPositionWithinRectangle(float xMin, float xMax, float yMin, float yMax) {
    const float x = engine::Random::Range(xMin, xMax);
    const float y = engine::Random::Range(yMin, yMax);
    // z is always 0, so a caller working at another depth must set it afterwards.
    return {x, y, 0.f};
}

glm::vec3 RandomExtensions::GetRandomPositionWithinRectangle(const glm::vec3& lowerLeft, const glm::vec3& upperRight) {
    // The corners are regrouped by axis to match the order xMin, xMax, yMin, yMax. Their z values
    // are ignored, and the result has z 0.
    return GetRandomPositionWithinRectangle(lowerLeft.x, upperRight.x, lowerLeft.y, upperRight.y);
}

glm::vec3 RandomExtensions::GetRandomPositionInLine(const glm::vec3& startPos, const glm::vec3& endPos) {
    // The axes are drawn independently, so the point can fall anywhere in the box spanned by the
    // two ends, not just on the segment between them. From (0, 0, 0) to (10, 10, 0) the result may
    // be (2, 7, 0). It is sure to stay on the segment only when the ends differ on at most one
    // axis.
    const float x = engine::Random::Range(startPos.x, endPos.x);
    const float y = engine::Random::Range(startPos.y, endPos.y);
    const float z = engine::Random::Range(startPos.z, endPos.z);
    return {x, y, z};
}

} // namespace CV::Velk::Utilities
