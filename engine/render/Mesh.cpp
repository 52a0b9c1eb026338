/*
 * Builds triangle meshes in memory, from formulas for the primitives or from OBJ text, and makes
 * them loadable by name. Round shapes describe their outline as rings that one helper sweeps
 * around y, while flat ones append quads or a grid; the generators wind triangles
 * counter-clockwise seen from outside. A requested name is tried as a primitive first and as a
 * file under the content directory second. The vertex and index arrays are public, so code that
 * edits them after the mesh is in use must call markChanged(): the cached bounds are tied to the
 * version number it renews.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"

namespace engine {

namespace {
constexpr float kPi = Mathf::PI;

// Appends four vertices of its own, so neighbouring faces share none and keep hard edges. The
// corners run counter-clockwise seen from the side the normal points to; swapping u and v would
// flip both normal and winding.
void addQuadFace(Mesh& m, Vec3 c, Vec3 u, Vec3 v) {
    // c: face centre, u/v: half extents; normal = u x v.
    Vec3 n = glm::normalize(glm::cross(u, v));
    uint32_t base = uint32_t(m.vertices.size());
    m.vertices.push_back({c - u - v, n, {0, 0}});
    m.vertices.push_back({c + u - v, n, {1, 0}});
    m.vertices.push_back({c + u + v, n, {1, 1}});
    m.vertices.push_back({c - u + v, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Rings of vertices around y: (y, radius) per ring, normals given.
struct Ring {
    float y, r;
    Vec3 nScale;  // normal = normalize(cos*nScale.x, nScale.y, sin*nScale.x)
    float v;
};

// Rings must come bottom to top: the winding faces outward only while ring i + 1 lies above ring
// i. Indices are offset by base, so the sweep can be added to a mesh that already has vertices.
void lathe(Mesh& m, const std::vector<Ring>& rings, int slices) {
    uint32_t base = uint32_t(m.vertices.size());
    for (const Ring& ring : rings) {
        // Inclusive, so each ring ends with a copy of its first position carrying u = 1 instead of
        // 0. Without it the last slice would run the texture backwards from nearly 1 to 0.
        for (int s = 0; s <= slices; ++s) {
            float a = float(s) / float(slices) * 2 * kPi;
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 n = glm::normalize(Vec3(ca * ring.nScale.x, ring.nScale.y, sa * ring.nScale.x));
            m.vertices.push_back({{ca * ring.r, ring.y, sa * ring.r}, n, {float(s) / float(slices), ring.v}});
        }
    }
    uint32_t row = uint32_t(slices + 1);
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        // At a pole the ring's vertices coincide, so one triangle of each cell has no area and is
        // left out. sphere(16, 8) thus gets 2 * 16 * 8 - 2 * 16 = 224 triangles.
        bool degenerateTop = rings[i + 1].r < 1e-6f, degenerateBottom = rings[i].r < 1e-6f;
        for (int s = 0; s < slices; ++s) {
            // a and b lie on ring i, c and d above them on ring i + 1. With 16 slices a row is 17
            // vertices, so i = 1, s = 3 gives 20, 21, 37 and 38 past base.
            uint32_t a = base + uint32_t(i) * row + uint32_t(s), b = a + 1, c = a + row, d = c + 1;
            // Counter-clockwise seen from outside (y up, angle toward +z).
            if (!degenerateBottom) m.indices.insert(m.indices.end(), {a, c, b});
            if (!degenerateTop) m.indices.insert(m.indices.end(), {b, c, d});
        }
    }
}

// A triangle fan around a centre vertex. The rim repeats positions of the wall it closes because
// it needs vertical normals; shared vertices would smooth the edge away.
void disc(Mesh& m, float y, float r, bool up, int slices) {
    uint32_t centre = uint32_t(m.vertices.size());
    Vec3 n(0, up ? 1.f : -1.f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= slices; ++s) {
        float a = float(s) / float(slices) * 2 * kPi;
        m.vertices.push_back({{std::cos(a) * r, y, std::sin(a) * r}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}});
    }
    for (int s = 0; s < slices; ++s) {
        uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
        // The angle grows from +x toward +z, which is clockwise seen from above, so the upper cap
        // takes its rim vertices in reverse.
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}
}  // namespace

uint64_t Mesh::newVersion() {
    // Unique across meshes, so a cache keyed by address and version never
    // mistakes a new mesh for a freed one.
    static uint64_t next = 1;
    // Counting from 1 keeps 0 free, so the initial boundsVersion_ of 0 matches no mesh and the
    // first bounds() call has to compute.
    return next++;
}
void Mesh::markChanged() { version_ = newVersion(); }

// Scans the vertices once per version and then answers from the cache, so positions edited without
// markChanged() still yield the old box. An empty mesh gives a zero-size box at the origin.
Bounds Mesh::bounds() const {
    if (boundsVersion_ == version_) return bounds_;
    Bounds b;
    if (!vertices.empty()) {
        b.min = b.max = vertices[0].position;
        for (auto& v : vertices) {
            b.min = glm::min(b.min, v.position);
            b.max = glm::max(b.max, v.position);
        }
    }
    bounds_ = b;
    boundsVersion_ = version_;
    return b;
}

// Sums the face normals at each vertex. The cross product is not normalized first: its length is
// twice the triangle's area, so large faces weigh more. Vertices split for texture or normal seams
// are not merged, so the seam stays visible in the shading. Indices must be in range; they are not
// checked here.
void Mesh::recalculateNormals() {
    for (auto& v : vertices) v.normal = Vec3(0);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    // A vertex used by no triangle, or only by ones without area, has a zero sum that cannot be
    // normalized, so it gets the up vector.
    for (auto& v : vertices) v.normal = glm::length(v.normal) > 0 ? glm::normalize(v.normal) : Vec3(0, 1, 0);
    markChanged();
}

std::shared_ptr<Mesh> Mesh::box() {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const float h = 0.5f;
    addQuadFace(*m, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
    addQuadFace(*m, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
    addQuadFace(*m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
    addQuadFace(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
    addQuadFace(*m, {0, 0, h}, {h, 0, 0}, {0, h, 0});
    addQuadFace(*m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
    return m;
}

// Walks latitude phi from -90 to 90 degrees. With 8 stacks, i = 2 is -45 degrees: y and radius are
// -0.354 and 0.354. slices and stacks are divisors and must be at least 1.
std::shared_ptr<Mesh> Mesh::sphere(int slices, int stacks) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float phi = -kPi / 2 + kPi * float(i) / float(stacks);
        float r = std::cos(phi) * 0.5f, y = std::sin(phi) * 0.5f;
        // The pole radius is set to exactly 0, as the cosine of a float half pi is not quite zero.
        // On a unit sphere the normal is the direction itself, hence the bare cosine and sine.
        rings.push_back({y, i == 0 || i == stacks ? 0.f : r, {std::cos(phi), std::sin(phi), 0}, float(i) / float(stacks)});
    }
    lathe(*m, rings, slices);
    return m;
}

std::shared_ptr<Mesh> Mesh::capsule(int slices, int capStacks) {
    auto m = std::make_shared<Mesh>();
    m->name = "Capsule";
    const float r = 0.5f, half = 0.5f;  // 2 m tall: 1 m cylinder + two 0.5 m caps
    std::vector<Ring> rings;
    // Lower cap, from the pole up to its equator at y = -0.5. The upper cap starts with its own
    // equator ring at y = 0.5, and the band lathe() puts between these two rings is the cylinder
    // wall.
    for (int i = 0; i <= capStacks; ++i) {
        float phi = -kPi / 2 + kPi / 2 * float(i) / float(capStacks);
        rings.push_back({-half + std::sin(phi) * r, i == 0 ? 0.f : std::cos(phi) * r, {std::cos(phi), std::sin(phi), 0},
                         float(i) / float(2 * capStacks + 1)});
    }
    for (int i = 0; i <= capStacks; ++i) {
        float phi = kPi / 2 * float(i) / float(capStacks);
        // v counts rings, not distance: with 4 cap stacks there are 10 rings, and the wall spans
        // only 4/9 to 5/9.
        rings.push_back({half + std::sin(phi) * r, i == capStacks ? 0.f : std::cos(phi) * r, {std::cos(phi), std::sin(phi), 0},
                         float(i + capStacks + 1) / float(2 * capStacks + 1)});
    }
    lathe(*m, rings, slices);
    return m;
}

std::shared_ptr<Mesh> Mesh::torso() {
    auto m = capsule();
    m->name = "Torso";
    // Blend shape 0 "Proportion" (weight 0..100): fuller chest and hips,
    // a narrower waist, for a second body type on the same skeleton.
    BlendShape b;
    b.name = "Proportion";
    // Both delta arrays run parallel to the vertices. The normal deltas stay zero, so the shape
    // moves positions and keeps the capsule's normals.
    b.deltaPositions.resize(m->vertices.size());
    b.deltaNormals.resize(m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        const Vec3& p = m->vertices[i].position;
        float y = p.y;  // -1 (bottom) .. 1 (top)
        // Three bell curves over height, as fractions of the distance from the y axis. At y = 0.45
        // the chest term is 0.14 and the others nearly vanish, so a front point at radius 0.5
        // moves out by about 0.07.
        float chest = std::exp(-(y - 0.45f) * (y - 0.45f) * 18.f) * 0.14f;
        float hips = std::exp(-(y + 0.55f) * (y + 0.55f) * 14.f) * 0.18f;
        float waist = -std::exp(-(y + 0.05f) * (y + 0.05f) * 20.f) * 0.12f;
        Vec3 radial(p.x, 0, p.z);
        float front = p.z > 0 ? 1.f : 0.4f;  // the chest grows forward more than back
        // radial has no y part, so heights are kept and the two poles do not move.
        b.deltaPositions[i] = radial * (chest * front + hips + waist);
    }
    m->blendShapes.push_back(std::move(b));
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(int slices) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    // Both wall rings have horizontal normals; the caps are added as separate discs to keep the
    // rims sharp.
    lathe(*m, {{-1, 0.5f, {1, 0, 0}, 0}, {1, 0.5f, {1, 0, 0}, 1}}, slices);
    disc(*m, 1, 0.5f, true, slices);
    disc(*m, -1, 0.5f, false, slices);
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(int cells) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float u = float(x) / float(cells), v = float(z) / float(cells);
            m->vertices.push_back({{(u - 0.5f) * 10, 0, (v - 0.5f) * 10}, {0, 1, 0}, {u, v}});
        }
    uint32_t row = uint32_t(cells + 1);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // x runs along a row and z from row to row; the order a, c, b faces +y. The default 10
            // cells make 121 vertices and 200 triangles.
            uint32_t a = uint32_t(z) * row + uint32_t(x), b = a + 1, c = a + row, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    // Faces -z, toward a camera at the default orientation looking along +z.
    addQuadFace(*m, {0, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0});
    // Here u points to -x, so the face's texture would grow toward -x. Mirroring it makes u grow
    // with +x.
    for (auto& v : m->vertices) v.uv.x = 1 - v.uv.x;
    return m;
}

std::shared_ptr<Mesh> Mesh::primitive(const std::string& name) {
    std::shared_ptr<Mesh> m;
    // Round shapes get a coarse twin (about a third of the triangles) for
    // shadows and for objects a few pixels tall: triangles are the cost.
    if (name == "Box" || name == "Cube") m = box();
    else if (name == "Sphere") m = sphere(), m->lod = sphere(12, 6), m->lod->lod = sphere(8, 4);
    else if (name == "Capsule") m = capsule(), m->lod = capsule(10, 3), m->lod->lod = capsule(8, 2);
    else if (name == "Cylinder") m = cylinder(), m->lod = cylinder(10);
    else if (name == "Plane") m = plane(), m->lod = plane(1);
    else if (name == "Quad") m = quad();
    else if (name == "Torso") m = torso(), m->lod = capsule(10, 3), m->lod->lod = capsule(8, 2);
    // The coarse meshes take the full mesh's name, otherwise those of a torso would read
    // "Capsule". An unknown name leaves m null and skips the loop.
    for (Mesh* l = m ? m->lod.get() : nullptr; l; l = l->lod.get()) l->name = m->name + " (coarse)";
    return m;
}

// Reads line by line and ignores tags other than v, vn, vt and f. Faces are resolved as they are
// read, so they can refer only to elements above them. The first bad line sets error and returns
// null.
std::shared_ptr<Mesh> Mesh::parseObj(const std::string& text, std::string& error) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uv;
    // Maps a position, texture and normal triple to its vertex. Corners that agree in all three
    // share one vertex; a corner that differs in any of them gets its own.
    std::map<std::tuple<int, int, int>, uint32_t> seen;
    bool anyNormal = true;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // OBJ counts from 1, and negative numbers count back from the latest element: with 8
    // positions, 1 becomes 0 and -1 becomes 7. A 0 becomes -1, which the position check rejects,
    // as it does text that is no number.
    auto fixIndex = [](int i, size_t n) { return i < 0 ? int(n) + i : i - 1; };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "v") {
            Vec3 p;
            if (!(ls >> p.x >> p.y >> p.z)) return error = "line " + std::to_string(lineNo) + ": bad vertex", nullptr;
            pos.push_back(p);
        } else if (tag == "vn") {
            Vec3 n;
            if (!(ls >> n.x >> n.y >> n.z)) return error = "line " + std::to_string(lineNo) + ": bad normal", nullptr;
            nrm.push_back(n);
        } else if (tag == "vt") {
            Vec2 t;
            if (!(ls >> t.x >> t.y)) return error = "line " + std::to_string(lineNo) + ": bad texture coordinate", nullptr;
            uv.push_back(t);
        } else if (tag == "f") {
            std::vector<uint32_t> face;
            std::string tok;
            while (ls >> tok) {
                int vi = 0, ti = 0, ni = 0;
                char* end = nullptr;
                vi = int(std::strtol(tok.c_str(), &end, 10));
                // Handles "3", "3/1", "3/1/2" and "3//2". In the last, the character after the
                // first slash is another slash, so ti stays 0, meaning none, and ni is read as 2.
                if (*end == '/') {
                    ++end;
                    if (*end != '/') ti = int(std::strtol(end, &end, 10));
                    if (*end == '/') ni = int(std::strtol(end + 1, &end, 10));
                }
                int p = fixIndex(vi, pos.size()), t = ti ? fixIndex(ti, uv.size()) : -1, n = ni ? fixIndex(ni, nrm.size()) : -1;
                if (p < 0 || p >= int(pos.size()) || t >= int(uv.size()) || n >= int(nrm.size()))
                    return error = "line " + std::to_string(lineNo) + ": face index out of range", nullptr;
                if (n < 0) anyNormal = false;
                auto key = std::make_tuple(p, t, n);
                auto it = seen.find(key);
                if (it == seen.end()) {
                    Vertex v;
                    v.position = pos[size_t(p)];
                    if (t >= 0) v.uv = uv[size_t(t)];
                    if (n >= 0) v.normal = nrm[size_t(n)];
                    it = seen.emplace(key, uint32_t(m->vertices.size())).first;
                    m->vertices.push_back(v);
                }
                face.push_back(it->second);
            }
            if (face.size() < 3) return error = "line " + std::to_string(lineNo) + ": face with fewer than 3 vertices", nullptr;
            // Fans the polygon from its first corner: five corners give (0,1,2), (0,2,3) and
            // (0,3,4). This fits convex faces.
            for (size_t i = 1; i + 1 < face.size(); ++i) m->indices.insert(m->indices.end(), {face[0], face[i], face[i + 1]});
        }
    }
    if (m->indices.empty()) return error = "no faces", nullptr;
    // One corner without a normal is enough to recompute them for the whole mesh, replacing those
    // the file did give.
    if (!anyNormal) m->recalculateNormals();
    return m;
}

void Mesh::registerLoader() {
    Assets::registerLoader<Mesh>("mesh", [](const std::string& asset, std::string& error) -> std::shared_ptr<Mesh> {
        // Primitives come first, so a file named like one of them, such as Box.obj, is not
        // reached.
        if (auto m = Mesh::primitive(asset)) return m;
        Engine* e = Engine::currentOrNull();
        std::string dir = e ? e->contentDir() : std::string();
        std::string path = dir + "/meshes/" + asset + ".obj";
        std::error_code ec;
        // The error_code overload does not throw; a failed check counts as a missing file.
        if (!std::filesystem::exists(path, ec)) {
            error = "unknown mesh \"" + asset + "\" (not a primitive, no " + path + ")";
            return nullptr;
        }
        std::string text, err;
        if (!JsonDocument::readText(path, text, error)) return nullptr;
        auto m = Mesh::parseObj(text, err);
        if (!m) {
            error = path + ": " + err;
            return nullptr;
        }
        // parseObj() leaves the name empty. It sets no lod either, so coarsest() on a loaded file
        // returns the mesh itself.
        m->name = asset;
        return m;
    });
}

}  // namespace engine
