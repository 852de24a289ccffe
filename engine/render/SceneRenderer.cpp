/*
 * Draws one frame's meshes, their shadows and its particles, either straight to the framebuffer
 * bound by the caller or into an offscreen picture that Present copies to it. Init has to succeed
 * first; Draw then culls and sorts, plans the shadow map, finds the rectangles that changed,
 * uploads the instance records and draws pass by pass. Batches hold positions in the shared
 * upload_ array, so the records of lit meshes and shadow casters must all be appended before the
 * frame's single Upload. State kept between frames (shadow map contents, meshes seen, last view
 * and light) decides how much is drawn again. A patched Draw leaves the scissor test on until
 * FinishPicture, and multisampled pixels reach their target only in Present.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "engine/render/Gl.h"

namespace mp::render {
namespace {

// The parts start at floats 0, 16, 25 and 29, which makes a record 132 bytes. AppendRecord writes
// this layout, SetInstanceAttributes reads it, and batch positions are the size of upload_ divided
// by this number, so the three must change together.
constexpr int kRecordFloats = 33;  // model 16, normal matrix 9, colour 4, texture transform 4

// Lighting is worked out per vertex (one directional light: exact on flat faces, smooth
// enough on round ones); fragments only fetch the texture and the shadow map. The software
// renderer pays for every fragment instruction, so the untextured variant skips the fetch.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUv;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;    // base colour x ambient
out vec3 vDirect;   // base colour x direct light, before shadowing
out highp vec3 vShadow;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  float ndl = max(dot(n, uToLight), 0.0);
  vColor = vec4(iColor.rgb * uAmbient, iColor.a);
  vDirect = iColor.rgb * uLightColor * ndl;
  vec4 s = uShadowMatrix * world;
  vShadow = vec3(s.xy / s.w, min(s.z / s.w, 1.0));
#ifdef TEXTURED
  vUv = aUv * iUv.xy + iUv.zw;
#endif
}
)";

// Shadow takes away direct light only: at strength 0.6 a fully shadowed point keeps 0.4 of vDirect
// and all of the ambient share in vColor. Strength 0 gives full light whatever the map holds,
// which is how LitProgram::Set switches shadows off.
const char* kLitFragment = R"(
precision mediump float;
in vec4 vColor;
in vec3 vDirect;
in highp vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform highp float uShadowTexels;  // on a side
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 outColor;
// Percentage-closer filtering by the sampler: the 2 x 2 texels around the point compared
// and weighted by where it falls between them, so shadow edges fade over a texel instead of
// stair-stepping.
float Lit() {
  return texture(uShadowMap, vShadow);
}
void main() {
  float lit = mix(1.0, Lit(), uShadowStrength);
  vec4 c = vec4(vColor.rgb + vDirect * lit, vColor.a);
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
  outColor = c;
}
)";

// Uses the attribute locations of the lit vertex shader (0 for position, 3 to 6 for the model
// matrix), so the same vertex arrays and the same instance records serve both passes.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// The shadow map is a 32-bit float depth texture with no colour: the pass writes depth
// only, and the lit pass reads it with one plain fetch (no comparison sampler, which the
// software renderer runs far slower).
const char* kShadowFragment = R"(
precision highp float;
void main() {}
)";

// Corners run from -1 to 1, hence the 0.5: the size is the full width, and a particle of size 2
// reaches one unit to each side of its centre. uRight and uUp are the camera's axes in the world,
// which turns the quad to face it.
const char* kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 p = iCentreSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * iCentreSize.w);
  gl_Position = uViewProj * vec4(p, 1.0);
  vCorner = aCorner;
  vColor = iColor;
}
)";

// Cuts a soft disc out of the quad: solid up to 0.6 of the radius, half faded at 0.8, gone at 1.
// The quad's corners lie at about 1.41 and are discarded. TrackChanges counts on nothing being
// drawn outside the circle.
const char* kBillboardFragment = R"(
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
  float a = 1.0 - smoothstep(0.6, 1.0, length(vCorner));
  if (a <= 0.0) discard;
  outColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// The picture scaled up onto the screen: one triangle over it, one plain fetch a pixel
// (the driver's own scaled blit costs the software renderer more than this; a shader this
// simple also suits its fast path for copies).
const char* kPresentVertex = R"(
out vec2 vUv;
#ifdef VEILED
uniform vec4 uKeep;
out vec4 vKeep;
#endif
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
#ifdef VEILED
  vKeep = uKeep;
#endif
}
)";

// The triangle's far corners lie at 3 in clip space, where vUv is 2; clipping leaves exactly the 0
// to 1 range over the target. uPicture is not assigned a unit, so it keeps GL's default of 0, the
// unit Present binds the picture to.
const char* kPresentFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 outColor;
void main() { outColor = texture(uPicture, vUv); }
)";

// The same under a dimming cover of the interface, folded in: a black one only scales the
// colour, which the software renderer's fast path still takes (as an interpolated colour:
// a uniform costs it more); one of another colour adds to it too.
const char* kDimmedPresentFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vKeep;
uniform sampler2D uPicture;
out vec4 outColor;
void main() { outColor = texture(uPicture, vUv) * vKeep; }
)";

// With a keep of 0.4 and an add of 0.3, a picture value of 0.5 comes out as 0.5 x 0.4 + 0.3 = 0.5:
// the result of blending the cover over the picture, without a second full-screen draw.
const char* kVeiledPresentFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vKeep;
uniform sampler2D uPicture;
uniform vec4 uAdd;
out vec4 outColor;
void main() { outColor = texture(uPicture, vUv) * vKeep + uAdd; }
)";

// The inner side is where dot(n, p) + d is zero or more. n has unit length once FrustumPlanes has
// made it, so that sum is a distance in world units and can be compared with a radius.
struct Plane {
  vec3 n;
  float d;
};

// A point is in view when its clip x, y and z each lie between -w and w. Each of the six
// inequalities is the fourth row of the matrix plus or minus another row, which gives the planes
// directly in the space the matrix maps from, here the world.
std::array<Plane, 6> FrustumPlanes(const glm::mat4& m) {
  // glm indexes columns first, so one row is collected across the four columns.
  auto row = [&](int i) { return vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  vec4 rows[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    // The offset is divided by the length of the normal as well; scaling the normal alone would
    // move the plane.
    float len = glm::length(vec3(rows[i]));
    planes[i] = {vec3(rows[i]) / len, rows[i].w / len};
  }
  return planes;
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 1, a centre 0.5 outside
// stays and one 1.5 outside goes. A sphere near a corner of the view may pass though nothing of it
// shows, which costs a draw but loses no mesh.
bool SphereVisible(const std::array<Plane, 6>& planes, vec3 c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

// The length of the longest axis of the model matrix: a scale of (1, 3, 2) gives 3. A bounding
// radius multiplied by it still holds a mesh stretched unevenly. Squares are compared, so one
// square root is enough.
float MaxScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(vec3(m[0]), vec3(m[0])), glm::dot(vec3(m[1]), vec3(m[1])),
                             glm::dot(vec3(m[2]), vec3(m[2]))}));
}

// GL ES 3.0 has no instanced draw that starts at a given instance, so a batch is reached by moving
// the attribute pointers: a batch whose first record is 10 starts at byte 1320. The mesh's vertex
// array and the instance buffer must both be bound, as glVertexAttribPointer stores its result in
// the one and refers to the other.
void SetInstanceAttributes(size_t baseBytes) {
  const GLsizei stride = kRecordFloats * sizeof(float);
  auto at = [&](int floats) {
    // With a buffer bound, GL takes this pointer as a byte offset into it, not as an address.
    return reinterpret_cast<const void*>(baseBytes + floats * sizeof(float));
  };
  for (int i = 0; i < 4; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, at(4 * i));
  for (int i = 0; i < 3; ++i)
    glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride, at(16 + 3 * i));
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(25));
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(29));
}

// Takes a radius in pixels. The coarse limit is tested first, so it has to be the lower of the two
// for Medium to be reachable.
MeshDetail DetailFor(float screenRadius) {
  if (screenRadius < SceneRenderer::kCoarseBelowPixels) return MeshDetail::Coarse;
  if (screenRadius < SceneRenderer::kMediumBelowPixels) return MeshDetail::Medium;
  return MeshDetail::Fine;
}

// Decides the list a mesh goes into, and with it blending, depth writes and sort order. The margin
// is narrower than one step of 8-bit alpha: 254/255 is about 0.996 and counts as transparent. The
// texture plays no part.
bool IsTransparent(const MeshInstance& m) {
  return m.color.a < 0.999f;
}

// GLSL ES wants the version directive before anything else, so this text goes in front of the
// defines, and the shader strings carry no directive of their own.
const std::string kHeader = "#version 300 es\n";

}  // namespace

// Builds one variant of the lit shaders; the defines go between the version line and the source of
// both stages. On failure the caller gets false, with the reason in `error`. On success the
// program is left in use, which the two sampler assignments need.
bool SceneRenderer::LitProgram::Build(const std::string& defines, std::string& error) {
  program = BuildProgram((kHeader + defines + kLitVertex).c_str(),
                         (kHeader + defines + kLitFragment).c_str(), error);
  if (!program) return false;
  glUseProgram(program);
  // Units 0 and 1 match the glActiveTexture calls in Draw. The variant without TEXTURED has no
  // uTexture, so its location is -1, which glUniform ignores.
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  glUniform1i(glGetUniformLocation(program, "uShadowMap"), 1);
  viewProj = glGetUniformLocation(program, "uViewProj");
  shadowMatrix = glGetUniformLocation(program, "uShadowMatrix");
  toLight = glGetUniformLocation(program, "uToLight");
  lightColor = glGetUniformLocation(program, "uLightColor");
  ambient = glGetUniformLocation(program, "uAmbient");
  shadowStrength = glGetUniformLocation(program, "uShadowStrength");
  shadowTexels = glGetUniformLocation(program, "uShadowTexels");
  return true;
}

// Loads a frame's values and leaves this program in use. Uniforms belong to their program, so Draw
// calls this on both variants before the first pass; DrawBatches then only switches between them.
void SceneRenderer::LitProgram::Set(const glm::mat4& vp, const glm::mat4& shadow,
                                    const LightSetup& light, float texels) const {
  glUseProgram(program);
  glUniform1f(shadowTexels, texels);
  glUniformMatrix4fv(viewProj, 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadow));
  // The direction is the way the light travels, while the shader wants the way towards it. It must
  // not be a zero vector, which cannot be normalized.
  vec3 to = -glm::normalize(light.direction);
  glUniform3fv(toLight, 1, glm::value_ptr(to));
  glUniform3fv(lightColor, 1, glm::value_ptr(light.color));
  glUniform3fv(ambient, 1, glm::value_ptr(light.ambient));
  glUniform1f(shadowStrength, light.shadows ? light.shadowStrength : 0.0f);
}

// Needs the GL context current. GL's delete calls ignore the name 0, so objects whose name is
// still 0 need no test. Textures named by mesh instances are not deleted here.
SceneRenderer::~SceneRenderer() {
  for (auto& set : meshes_)
    for (GpuMesh& m : set) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
  for (unsigned p : {plain_.program, textured_.program, shadowProgram_, billboardProgram_})
    glDeleteProgram(p);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &billboardQuad_);
  glDeleteBuffers(1, &billboardBuffer_);
  glDeleteVertexArrays(1, &billboardVao_);
  for (ShadowMap& m : shadowMaps_) {
    glDeleteFramebuffers(1, &m.fbo);
    glDeleteTextures(1, &m.texture);
  }
  glDeleteProgram(presentProgram_);
  for (const VeiledPresent& v : veiledPresent_) glDeleteProgram(v.program);
  glDeleteSamplers(1, &groundSampler_);
  glDeleteVertexArrays(1, &presentVao_);
  glDeleteFramebuffers(1, &picture_.fbo);
  glDeleteTextures(1, &picture_.color);
  glDeleteRenderbuffers(1, &picture_.depth);
  glDeleteFramebuffers(1, &multisample_.fbo);
  glDeleteRenderbuffers(1, &multisample_.color);
  glDeleteRenderbuffers(1, &multisample_.depth);
}

// Gives a mesh its own vertex array, holding both its static vertices and the layout of the shared
// instance buffer. instanceBuffer_ must already have a name, and the element buffer is bound while
// the vertex array is, as that binding is part of the vertex array's state.
void SceneRenderer::UploadMesh(const MeshData& data, GpuMesh& m) {
  m.indexCount = int(data.indices.size());
  m.radius = data.radius;
  // A half size about the mesh's own origin, not about the middle of its bounds: an axis running
  // from -1 to 3 gives 3. CornersBox can then reach every corner as the origin plus or minus the
  // axes, at the price of a looser box for a lopsided mesh.
  m.halfSize = glm::max(glm::abs(data.boundsMin), glm::abs(data.boundsMax));
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(Vertex), data.vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        (void*)offsetof(Vertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint32_t), data.indices.data(),
               GL_STATIC_DRAW);
  // Attributes 0 to 2 keep pointing at m.vbo: GL notes the buffer bound when each pointer is set,
  // so rebinding GL_ARRAY_BUFFER changes only the pointers set after it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (int a = 3; a <= 11; ++a) {
    glEnableVertexAttribArray(a);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
    glVertexAttribDivisor(a, 1);
  }
  // Offset 0 is only a start; DrawBatches sets the pointers again for each batch.
  SetInstanceAttributes(0);
  glBindVertexArray(0);
}

// Returns false with `error` set at the first step that fails, leaving what was made so far to the
// destructor. The framebuffer bound on entry is bound again once the shadow maps are made, whether
// or not they are complete.
bool SceneRenderer::Init(int shadowMapSize, std::string& error) {
  if (!plain_.Build("", error) || !textured_.Build("#define TEXTURED\n", error)) return false;
  shadowProgram_ =
      BuildProgram((kHeader + kShadowVertex).c_str(), (kHeader + kShadowFragment).c_str(), error);
  if (shadowProgram_)
    billboardProgram_ = BuildProgram((kHeader + kBillboardVertex).c_str(),
                                     (kHeader + kBillboardFragment).c_str(), error);
  if (billboardProgram_)
    presentProgram_ = BuildProgram((kHeader + kPresentVertex).c_str(),
                                   (kHeader + kPresentFragment).c_str(), error);
  const std::string veiled = kHeader + "#define VEILED\n" + kPresentVertex;
  // k = 0 builds the program for a black cover and k = 1 the one for any other colour, the order
  // Present picks them in. The first has no uAdd, so its `add` location is -1 and is not used.
  for (int k = 0; k < 2 && presentProgram_; ++k) {
    VeiledPresent& v = veiledPresent_[k];
    const char* fragment = k == 0 ? kDimmedPresentFragment : kVeiledPresentFragment;
    v.program = BuildProgram(veiled.c_str(), (kHeader + fragment).c_str(), error);
    if (!v.program) return false;
    v.keep = glGetUniformLocation(v.program, "uKeep");
    v.add = glGetUniformLocation(v.program, "uAdd");
  }
  // presentProgram_ is built only if the shadow and billboard programs were, so this one test
  // stands for all three.
  if (!presentProgram_) return false;
  shadowViewProj_ = glGetUniformLocation(shadowProgram_, "uLightViewProj");
  // Stays without attributes: kPresentVertex makes its corners from gl_VertexID.
  glGenVertexArrays(1, &presentVao_);
  // While a sampler object is bound to a unit it overrides the texture's own filter and wrap
  // settings. The same texture can thus be drawn one way on the ground and another way on other
  // meshes.
  glGenSamplers(1, &groundSampler_);
  glSamplerParameteri(groundSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(groundSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(groundSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(groundSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);

  // Must come before the meshes, since UploadMesh points their instance attributes at this buffer.
  glGenBuffers(1, &instanceBuffer_);
  for (int d = 0; d < kMeshDetailCount; ++d)
    for (int s = 0; s < kMeshShapeCount; ++s)
      UploadMesh(BuildMesh(MeshShape(s), MeshDetail(d)), meshes_[d][s]);

  // Particles: one quad, instanced by centre, size and colour.
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &billboardVao_);
  glBindVertexArray(billboardVao_);
  glGenBuffers(1, &billboardQuad_);
  glBindBuffer(GL_ARRAY_BUFFER, billboardQuad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &billboardBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer_);
  for (int a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  // Four floats read from `position` on: the shader takes the fourth as the size, so `size` has to
  // follow `position` directly in Billboard.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                        (void*)offsetof(Billboard, position));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                        (void*)offsetof(Billboard, color));
  glBindVertexArray(0);

  shadowSize_ = shadowMapSize;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  // A failure is only noted inside the loop, so that the caller's framebuffer is bound again
  // before returning.
  bool complete = true;
  for (ShadowMap& m : shadowMaps_) {
    glGenTextures(1, &m.texture);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, shadowSize_, shadowSize_, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Linear filtering together with the compare mode set below makes one fetch compare four
    // texels and blend the four answers, which is the softening kLitFragment relies on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // A lookup beyond the map repeats its edge texels. PlanShadows keeps casters off them, so such
    // points read the far depth and stay lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Depth 1 is the farthest: a map that is read before anything was drawn into it shadows
    // nothing.
    glClearDepthf(1);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  if (!complete) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }
  std::string gl = GlErrorText();
  if (!gl.empty()) {
    error = "setting up the scene renderer: " + gl;
    return false;
  }
  return true;
}

namespace {

// Appends exactly kRecordFloats floats, in the order SetInstanceAttributes expects. upload_ must
// hold whole records only, because batch positions are worked out by dividing its size.
void AppendRecord(std::vector<float>& out, const MeshInstance& m) {
  const float* model = glm::value_ptr(m.model);
  out.insert(out.end(), model, model + 16);
  glm::mat3 n = glm::mat3(m.model);
  float det = glm::determinant(n);
  // The inverse transpose keeps normals square to stretched surfaces: a scale of (2, 1, 1) becomes
  // (0.5, 1, 1). A mesh flattened to almost no volume has no usable inverse, so its model matrix
  // is taken instead. The length does not matter, as the shader normalizes.
  n = std::abs(det) > 1e-12f ? glm::inverseTranspose(n) : n;
  const float* nm = glm::value_ptr(n);
  out.insert(out.end(), nm, nm + 9);
  out.insert(out.end(), {m.color.r, m.color.g, m.color.b, m.color.a});
  out.insert(out.end(), {m.uvTransform.x, m.uvTransform.y, m.uvTransform.z, m.uvTransform.w});
}

}  // namespace

// Turns picked mesh indices into records and runs of records, keeping their order. Only neighbours
// merge: box, box, sphere with equal detail and texture gives batches of 2 and 1, while box,
// sphere, box gives three. Opaque meshes are therefore sorted by this key beforehand, and
// transparent ones merge only where the depth order allows it.
void SceneRenderer::BuildBatches(const SceneFrame& frame, const std::vector<int>& picked,
                                 const std::vector<MeshDetail>& details, std::vector<Batch>& out) {
  for (int idx : picked) {
    const MeshInstance& m = frame.meshes[idx];
    const MeshDetail detail = details[idx];
    // The position the next record will get, so it is taken before AppendRecord.
    int next = int(upload_.size() / kRecordFloats);
    if (!out.empty() && out.back().shape == m.shape && out.back().detail == detail &&
        out.back().texture == m.texture && out.back().first + out.back().count == next)
      ++out.back().count;
    else
      out.push_back({m.shape, detail, m.texture, next, 1});
    AppendRecord(upload_, m);
  }
}

// Makes the offscreen picture fit the scaled screen size: 1280 x 720 at a scale of 0.75 gives 960
// x 540. The storage is remade only when that size changes. Width and height must be at least 1,
// the lower bound of the clamps. A failure is remembered, and later calls return false at once.
bool SceneRenderer::SizePicture(int width, int height) {
  Picture& p = picture_;
  if (p.failed) return false;
  // Storage of the scaled size itself (made again when the scale changes, which is seldom),
  // so that the whole texture is the picture and its clamped edges need no care.
  const float scale = std::clamp(resolutionScale, 0.25f, 1.0f);
  const int w = std::clamp(int(std::lround(width * scale)), 1, width);
  const int h = std::clamp(int(std::lround(height * scale)), 1, height);
  if (p.storageW != w || p.storageH != h) {
    if (!p.fbo) {
      glGenFramebuffers(1, &p.fbo);
      glGenTextures(1, &p.color);
      glGenRenderbuffers(1, &p.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glBindTexture(GL_TEXTURE_2D, p.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.color, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, p.depth);
    p.failed = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
    // screenTarget_ must already name the caller's framebuffer; Draw, BindPicture and Present's
    // earlier steps depend on it the same way.
    glBindFramebuffer(GL_FRAMEBUFFER, screenTarget_);
    p.storageW = w;
    p.storageH = h;
    p.valid = false;
    // New storage has undefined pixels, so there is nothing to patch until a whole frame has been
    // drawn into it.
    p.holds = false;
    if (p.failed) return false;
  }
  p.w = w;
  p.h = h;
  // The unscaled size is kept too, as HasPicture compares both: two screen sizes can round to the
  // same scaled size.
  p.screenW = width;
  p.screenH = height;
  return true;
}

// Readies the multisampled buffers and returns whether to draw into them. The count asked for is
// cut to what the driver allows, so 4 on a driver with a limit of 2 becomes 2; below 2 the answer
// is false and BindTarget draws without them. Like the picture, a failure is final.
bool SceneRenderer::SizeMultisample(int width, int height) {
  Multisample& m = multisample_;
  if (m.failed) return false;
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  const int want = std::min(samples, int(most));
  if (want < 2) return false;
  if (m.w == width && m.h == height && m.samples == want) return true;
  if (!m.fbo) {
    glGenFramebuffers(1, &m.fbo);
    glGenRenderbuffers(1, &m.color);
    glGenRenderbuffers(1, &m.depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, m.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.color);
  glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depth);
  m.failed = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, screenTarget_);
  m.w = width;
  m.h = height;
  m.samples = want;
  return !m.failed;
}

// Tells whether the stored picture could be shown for this screen size and the present
// resolutionScale. The rounding repeats that of SizePicture; if the two drifted apart, a good
// picture would be refused.
bool SceneRenderer::HasPicture(int width, int height) const {
  const Picture& p = picture_;
  const float scale = std::clamp(resolutionScale, 0.25f, 1.0f);
  return p.valid && !p.failed && p.screenW == width && p.screenH == height &&
         p.w == std::clamp(int(std::lround(width * scale)), 1, width) &&
         p.h == std::clamp(int(std::lround(height * scale)), 1, height);
}

// For a frame that shows the stored picture instead of calling Draw. It notes the framebuffer
// bound now as Present's target, then binds the picture so that more can be drawn over it. Without
// a valid picture the caller's framebuffer stays bound.
void SceneRenderer::BindPicture() {
  lastChanges_.clear();  // shown as it is: nothing in it changed this frame
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  screenTarget_ = target;
  if (!picture_.valid) return;
  glBindFramebuffer(GL_FRAMEBUFFER, picture_.fbo);
  glViewport(0, 0, picture_.w, picture_.h);
}

void SceneRenderer::BlitSamples(unsigned target) {
  // One sample a pixel from many: the same size, no scaling (as GL ES 3.0 wants).
  const Multisample& m = multisample_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, m.w, m.h, 0, 0, m.w, m.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Moves the multisampled pixels to where BindTarget decided, the screen or the picture. resolve_
// is cleared first, so one frame is resolved once.
void SceneRenderer::ResolveSamples(int width, int height) {
  const bool toScreen = resolve_ == Resolve::ToScreen;
  resolve_ = Resolve::None;
  const bool check = toScreen && !screenResolveChecked_;
  // GL keeps errors until they are read. Old ones are drained so that the check after the blit
  // sees only what the blit raised.
  if (check)
    while (glGetError() != GL_NO_ERROR) {
    }
  BlitSamples(toScreen ? unsigned(screenTarget_) : picture_.fbo);
  // A screen of another colour format refuses it (checked once: the answer stays): this
  // frame and the ones after resolve into the picture and present that.
  if (check) {
    screenResolveChecked_ = true;
    screenResolveFailed_ = glGetError() != GL_NO_ERROR;
    // Drawing straight to the screen is chosen at full resolution, so the picture gets the size of
    // the samples and this blit is again one to one. It is also chosen when the picture cannot be
    // made, and then SizePicture returns false here.
    if (screenResolveFailed_ && SizePicture(width, height)) {
      BlitSamples(picture_.fbo);
      picture_.valid = true;
    }
  }
  // The samples are not needed again: tiled graphics processors then need not store them.
  const GLenum drawn[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
  // SizePicture may have bound other framebuffers, so the multisampled one is bound again before
  // its contents are given up.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo);
  glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, drawn);
}

// Resolves pending samples, then draws the picture over the whole target. False means no picture
// was used: the frame went straight to the screen, and the veil has not been applied. veilKeep is
// the share of the picture that shows through, with 1 for no veil: a black cover of alpha 0.6 is a
// keep of 0.4 and an add of (0, 0, 0, 0.6).
bool SceneRenderer::Present(int width, int height, float veilKeep, vec4 veilAdd) {
  if (resolve_ != Resolve::None) ResolveSamples(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, screenTarget_);
  glViewport(0, 0, width, height);
  if (!picture_.valid || picture_.failed) return false;
  const Picture& p = picture_;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (veilKeep < 1) {
    // A black veil adds nothing to the colour, so the cheaper program will do. Its alpha factor
    // then carries the added alpha as well: 0.4 + 0.6 = 1 keeps an opaque picture opaque.
    const bool black = veilAdd.r <= 0 && veilAdd.g <= 0 && veilAdd.b <= 0;
    const VeiledPresent& v = veiledPresent_[black ? 0 : 1];
    glUseProgram(v.program);
    // Alpha: the cover's share added (the picture's alpha is one).
    glUniform4f(v.keep, veilKeep, veilKeep, veilKeep, black ? veilKeep + veilAdd.a : veilKeep);
    if (!black) glUniform4fv(v.add, 1, &veilAdd[0]);
  } else {
    glUseProgram(presentProgram_);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, p.color);
  glBindVertexArray(presentVao_);
  // Placed after the texture and vertex array are bound, which the priming draws use, and before
  // the filter is set, which they change.
  if (primePresent && !presentPrimed_) PrimePresent();
  // Texel for pixel at full resolution; bilinear when scaled up.
  const GLint filter = p.w == width && p.h == height ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  return true;
}

// Draws one corner pixel with each of the three present programs under each of the two filters,
// six draws in all, so that a driver which finishes a shader at its first use does so now and not
// when a veil first appears. Present's full draw follows. The scissor state and the program are
// put back; the filter is left to Present.
void SceneRenderer::PrimePresent() {
  presentPrimed_ = true;
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  for (GLint filter : {GL_NEAREST, GL_LINEAR}) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    for (unsigned p : {presentProgram_, veiledPresent_[0].program, veiledPresent_[1].program}) {
      glUseProgram(p);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissored) glDisable(GL_SCISSOR_TEST);
  glUseProgram(GLuint(program));
}

// The order of steps is fixed by what they share: the shadow plan yields the matrix that
// SameSettings compares, BindTarget sizes the picture that ToPixels measures in, and the records
// must be complete before the upload. `patch` only permits a partial redraw; canPatch decides.
// With intoPicture false a scale below 1 still goes through the picture.
void SceneRenderer::Draw(const SceneFrame& frame, int width, int height, bool intoPicture,
                         bool patch) {
  stats_ = {};
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  screenTarget_ = target;
  picture_.valid = false;
  const glm::mat4 viewProj = frame.view.projection * frame.view.view;
  const auto planes = FrustumPlanes(viewProj);

  // Pick what the camera sees, and how finely to draw it by its size on screen; opaque
  // sorted by batch key, transparent far to near.
  std::vector<int> opaque, transparent;
  std::vector<float> distance(frame.meshes.size());
  std::vector<MeshDetail> details(frame.meshes.size(), MeshDetail::Fine);
  // The pixels one unit covers at a clip w of 1. A 90 degree view has 1 in projection[1][1], so
  // 720 rows give 360, and a radius of 1 at w = 10 is 36 pixels.
  const float pixelsPerUnit = frame.view.projection[1][1] * 0.5f * float(height);
  // The matrix's fourth row, so that one dot product gives a centre's clip w.
  const vec4 clipW(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
  for (int i = 0; i < int(frame.meshes.size()); ++i) {
    const MeshInstance& m = frame.meshes[i];
    vec3 c = vec3(m.model[3]);
    float r = meshRadius(m.shape) * MaxScale(m.model);
    if (!SphereVisible(planes, c, r)) {
      ++stats_.culled;
      continue;
    }
    float w = glm::dot(clipW, vec4(c, 1));
    // When the sphere reaches the camera's plane, w is no larger than r and the quotient means
    // nothing, so a huge size stands in and the finest mesh is used.
    details[i] = DetailFor(w > r ? r * pixelsPerUnit / w : 1e9f);
    distance[i] = glm::distance(c, frame.view.position);
    (IsTransparent(m) ? transparent : opaque).push_back(i);
  }
  // Opaque: the ground (planes) last, so what stands on it hides it before it is shaded;
  // then by program, mesh and texture for batches; inside a batch near to far.
  auto key = [&](int i) {
    // In a tuple false sorts before true, which puts planes last and untextured meshes before
    // textured ones. Distance comes last so that it cannot split a batch.
    const MeshInstance& m = frame.meshes[i];
    return std::tuple(m.shape == MeshShape::Plane, m.texture != 0, int(m.shape), int(details[i]),
                      m.texture, distance[i]);
  };
  std::sort(opaque.begin(), opaque.end(), [&](int a, int b) { return key(a) < key(b); });
  // Blending depends on the order of drawing, so distance alone decides here. The stable sort
  // keeps meshes at equal distance in the frame's order.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [&](int a, int b) { return distance[a] > distance[b]; });
  stats_.instances = int(opaque.size() + transparent.size());

  // A map that already holds this frame's casters, seen from this frame's light, is read
  // again and not redrawn. Otherwise, with shadows pipelined, this frame's map is drawn
  // while the one drawn last frame is read: the software renderer then need not finish the
  // shadow pass before shading.
  const bool shadows = frame.light.shadows && frame.light.shadowStrength > 0;
  // Indices into shadowMaps_, with -1 for none: `read` is the map the lit pass samples, `write`
  // the one drawn this frame.
  int read = -1, write = -1;
  ShadowPlan& plan = plan_;
  castsShadows_ = false;
  glm::mat4 shadowMatrix(0);  // maps everything outside the map: no shadow
  // Every point lands on (-1, -1, -1). A reference depth of -1 is below any stored depth, so the
  // comparison passes and the point is lit.
  shadowMatrix[3] = vec4(-1, -1, -1, 1);
  if (shadows && PlanShadows(frame, plan)) {
    castsShadows_ = true;
    shadowPad_ = 2 * plan.texel;
    stats_.shadowInstances = int(plan.casters.size());
    // The content covers the light's matrix as well as each caster's shape and model, so equal
    // content means an equal map, whichever of the maps holds it.
    int fresh = -1;  // the settled map too, when nothing moves
    for (int m = 0; m < int(shadowMaps_.size()); ++m)
      if (shadowMaps_[m].content == plan.content) fresh = m;
    if (fresh >= 0) {
      read = fresh;
      if (plan.moving.empty()) KeepSettled(frame, plan, fresh);
    } else {
      // Pipelined, the two maps take turns: if map 0 was used last, 1 is written while 0 is read,
      // and the next such frame does the reverse. With no map from the last frame (-1) there is
      // nothing older to read, so the new one is both written and read.
      write = pipelinedShadows && lastShadow_ == 0 ? 1 : 0;
      read = pipelinedShadows && lastShadow_ >= 0 ? lastShadow_ : write;
      stats_.shadowsCurrent = read == write;
    }
    lastShadow_ = write >= 0 ? write : fresh;
    // The map to be written gets its stored matrix only later, in DrawShadows, so the matrix comes
    // from the plan. An older map must be read through the matrix it was drawn with, or its
    // shadows would land in the wrong place.
    shadowMatrix = read == write ? MapMatrix(plan.lightViewProj) : shadowMaps_[read].matrix;
  } else {
    lastShadow_ = -1;
  }

  // Only the parts that changed, when the picture holds the rest: what changed this frame
  // and the last (the shadows read may trail the casters by a frame).
  BindTarget(width, height, intoPicture);
  // Footprint and MeshBox project through this member, so it is set before either is called.
  viewProj_ = viewProj;
  const float lastFloor = floorY_;
  // Runs on whole frames too; a skipped call would leave gaps in seen_, and every named mesh would
  // then count as changed.
  TrackChanges(frame, changes_);
  // A patch leaves the pixels around it as they are, so it needs a picture that was drawn
  // directly, in this storage, with the same camera, light and shadow matrix. Multisampled frames
  // are resolved as a whole and are not patched.
  const bool canPatch = patch && picture_.valid && picture_.holds && resolve_ == Resolve::None &&
                        SameSettings(frame, shadowMatrix);
  patches_.clear();
  if (canPatch) {
    // On screen only now: the last frame's changes, seen from the same camera, and this
    // frame's, their shadows down to the lower of the two frames' floors.
    floorY_ = std::min(floorY_, lastFloor);
    for (const std::vector<Change>* list : {&changes_, &lastChanges_})
      for (const Change& c : *list)
        patches_.push_back(ToPixels(Footprint(c.shape, c.model, c.casts)));
    stats_.redrawn = MergePatches(patches_, picture_.w, picture_.h);
    // Past this share the patches save too little, so the frame is drawn whole.
    if (stats_.redrawn >= kPatchAtMost) {
      patches_.clear();
      stats_.redrawn = 1;
    }
  }
  // This frame's changes become the last frame's; changes_ receives the old list, which
  // TrackChanges clears.
  lastChanges_.swap(changes_);
  lastView_ = frame.view;
  lastLight_ = frame.light;
  lastShadowMatrix_ = shadowMatrix;
  picture_.holds = picture_.valid && resolve_ == Resolve::None;
  // No patches at all also counts as patched: redrawn is 0, there are no passes, and the picture
  // stays as it is.
  patched_ = canPatch && stats_.redrawn < 1;

  // Each patch draws what is on it; a whole frame draws all.
  upload_.clear();
  const int passes = patched_ ? int(patches_.size()) : 1;
  std::vector<std::vector<Batch>> opaqueBatches(passes), transparentBatches(passes);
  if (patched_) {
    std::vector<glm::ivec4> rect(frame.meshes.size());
    for (const std::vector<int>* list : {&opaque, &transparent})
      for (int i : *list) rect[i] = ToPixels(MeshBox(frame.meshes[i].shape, frame.meshes[i].model));
    std::vector<int> on;
    auto onPatch = [&](const std::vector<int>& all, const glm::ivec4& p) {
      on.clear();
      for (int i : all) {
        const glm::ivec4& r = rect[i];
        // Rectangles that merely share an edge do not overlap. A mesh lying on two patches gets a
        // record for each.
        if (r.x < p.x + p.z && p.x < r.x + r.z && r.y < p.y + p.w && p.y < r.y + r.w)
          on.push_back(i);
      }
      return on;
    };
    for (int k = 0; k < passes; ++k) {
      BuildBatches(frame, onPatch(opaque, patches_[k]), details, opaqueBatches[k]);
      BuildBatches(frame, onPatch(transparent, patches_[k]), details, transparentBatches[k]);
    }
  } else {
    BuildBatches(frame, opaque, details, opaqueBatches[0]);
    BuildBatches(frame, transparent, details, transparentBatches[0]);
  }
  // DrawShadows adds its casters to upload_ and then uploads everything, the lit records included.
  // Without a shadow pass the upload still has to happen here.
  if (write >= 0) {
    DrawShadows(frame, plan, shadowMaps_[write]);
  } else {
    Upload();
  }

  // The shadow pass leaves its own framebuffer and viewport bound, so the target is bound a second
  // time.
  BindTarget(width, height, intoPicture);
  if (patched_) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);  // nothing changed: no pixel drawn, the layers' neither
  }
  plain_.Set(viewProj, shadowMatrix, frame.light, float(shadowSize_));
  textured_.Set(viewProj, shadowMatrix, frame.light, float(shadowSize_));
  glActiveTexture(GL_TEXTURE1);
  // The shader declares a shadow sampler even when nothing casts, so a depth map is bound in any
  // case; the matrix or a strength of zero then keeps its contents from showing.
  glBindTexture(GL_TEXTURE_2D, shadowMaps_[std::max(read, 0)].texture);
  glActiveTexture(GL_TEXTURE0);
  const vec4 cc = frame.view.clearColor;
  glClearColor(cc.r, cc.g, cc.b, cc.a);
  for (int k = 0; k < passes; ++k) {
    if (patched_) ScissorPatch(k);
    DrawPass(frame, opaqueBatches[k], transparentBatches[k]);
  }
}

// Draws one patch, or the whole frame when no scissor is set. Clears obey the scissor, so a patch
// wipes only its own colour and depth. Opaque meshes come first, so that their depth hides
// transparent meshes and particles behind them.
void SceneRenderer::DrawPass(const SceneFrame& frame, const std::vector<Batch>& opaque,
                             const std::vector<Batch>& transparent) {
  // A depth clear does nothing while depth writes are masked off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Meshes wind outward by the right-hand rule; the engine's world is left-handed (Z
  // forward), so on screen the front faces run clockwise.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  DrawBatches(opaque, true);
  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes are tested against the opaque depth but leave none themselves, so they
    // cannot hide one another.
    glDepthMask(GL_FALSE);
    DrawBatches(transparent, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // A sampler left from the ground would override the settings of whatever texture is next drawn
  // from unit 0.
  glBindSampler(0, 0);
  glBindVertexArray(0);
  DrawBillboards(frame);
  glDisable(GL_CULL_FACE);
}

// Clip space runs from -1 to 1, texture coordinates and stored depth from 0 to 1; halving and
// adding a half maps one onto the other on all three axes.
glm::mat4 SceneRenderer::MapMatrix(const glm::mat4& lightViewProj) {
  const glm::mat4 bias =
      glm::translate(glm::mat4(1), vec3(0.5f)) * glm::scale(glm::mat4(1), vec3(0.5f));
  return bias * lightViewProj;
}

// Returns x, y, width and height, cut to the picture. In a picture 100 pixels wide, -0.5 to 0.5 is
// 25 to 75, widened to 24 to 76: x 24, width 52. A box that lies off screen gets an empty extent,
// not a negative one.
glm::ivec4 SceneRenderer::ToPixels(const ScreenBox& b) const {
  // Whole pixels, and one spare on each side for rounding.
  const vec2 size(picture_.w, picture_.h);
  const glm::ivec2 lo =
      glm::max(glm::ivec2(glm::floor((vec2(b) * 0.5f + 0.5f) * size)) - 1, glm::ivec2(0));
  const glm::ivec2 hi = glm::min(glm::ivec2(glm::ceil((vec2(b.z, b.w) * 0.5f + 0.5f) * size)) + 1,
                                 glm::ivec2(picture_.w, picture_.h));
  const glm::ivec2 extent = glm::max(hi - lo, glm::ivec2(0));
  return {lo, extent};
}

// Replaces the rectangles by at most kMostPatches that do not overlap and returns the share of w x
// h they cover. Empty rectangles are dropped. It works for picture pixels and for shadow map
// texels alike.
float SceneRenderer::MergePatches(std::vector<glm::ivec4>& rects, int w, int h) {
  auto area = [](const glm::ivec4& r) { return int64_t(r.z) * r.w; };
  auto merged = [](const glm::ivec4& a, const glm::ivec4& b) {
    glm::ivec2 lo = glm::min(glm::ivec2(a), glm::ivec2(b));
    glm::ivec2 hi =
        glm::max(glm::ivec2(a) + glm::ivec2(a.z, a.w), glm::ivec2(b) + glm::ivec2(b.z, b.w));
    return glm::ivec4(lo, hi - lo);
  };
  auto overlap = [](const glm::ivec4& a, const glm::ivec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
  };
  // Each rectangle joins those it overlaps (no pixel is drawn twice); then, while there are
  // too many, the two whose union adds the least become one.
  std::vector<glm::ivec4> out;
  auto add = [&](glm::ivec4 r) {
    for (size_t i = 0; i < out.size();) {
      if (overlap(out[i], r)) {
        r = merged(out[i], r);
        out.erase(out.begin() + long(i));
        // The grown rectangle may now reach ones already passed over, so the search starts again.
        i = 0;
      } else {
        ++i;
      }
    }
    out.push_back(r);
  };
  for (const glm::ivec4& r : rects)
    if (r.z > 0 && r.w > 0) add(r);
  while (out.size() > size_t(kMostPatches)) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t a = 0; a < out.size(); ++a)
      for (size_t b = a + 1; b < out.size(); ++b) {
        // The pixels a union would draw needlessly: two 10 x 10 squares in one row with a gap of
        // 10 join to 30 x 10, which costs 100.
        int64_t cost = area(merged(out[a], out[b])) - area(out[a]) - area(out[b]);
        if (cost < best) best = cost, bi = a, bj = b;
      }
    glm::ivec4 r = merged(out[bi], out[bj]);
    // bj is greater than bi, so erasing it first leaves bi pointing at the right entry.
    out.erase(out.begin() + long(bj));
    out.erase(out.begin() + long(bi));
    // The union may overlap a third rectangle, so it goes through add again. The count drops by at
    // least one each time round, which ends the loop.
    add(r);
  }
  rects.swap(out);
  int64_t total = 0;
  for (const glm::ivec4& r : rects) total += area(r);
  return float(total) / float(int64_t(w) * h);
}

// Narrows drawing to one patch. On a whole frame, or for an index out of range, it leaves the
// scissor as it is.
void SceneRenderer::ScissorPatch(int i) {
  if (!patched_ || i < 0 || i >= int(patches_.size())) return;
  const glm::ivec4& r = patches_[i];
  glScissor(r.x, r.y, r.z, r.w);
}

// Ends what a patched Draw began. Clears and blits obey the scissor as well, so this has to come
// before work that should reach the whole target.
void SceneRenderer::FinishPicture() {
  if (patched_) glDisable(GL_SCISSOR_TEST);
  patched_ = false;
}

namespace {

// Boxes hold their low corner in x and y and their high corner in z and w.
vec4 Merge(const vec4& a, const vec4& b) {
  return vec4(glm::min(vec2(a), vec2(b)), glm::max(vec2(a.z, a.w), vec2(b.z, b.w)));
}

// Exact comparison on purpose of the patching rule: the slightest change in the light can alter
// every pixel.
bool SameLight(const LightSetup& a, const LightSetup& b) {
  return a.direction == b.direction && a.color == b.color && a.ambient == b.ambient &&
         a.shadows == b.shadows && a.shadowStrength == b.shadowStrength &&
         a.shadowDistance == b.shadowDistance;
}

}  // namespace

// The shadow matrix is compared besides the light because the map read may be an older one, and
// because refitting the map moves its texels under every shadow edge.
bool SceneRenderer::SameSettings(const SceneFrame& frame, const glm::mat4& shadowMatrix) const {
  const ViewSetup& v = frame.view;
  return v.view == lastView_.view && v.projection == lastView_.projection &&
         v.position == lastView_.position && v.clearColor == lastView_.clearColor &&
         SameLight(frame.light, lastLight_) && shadowMatrix == lastShadowMatrix_;
}

// The box on screen, in -1 to 1 coordinates, around a mesh's box moved by `offset` in the world.
// The offset enters with w = 0, as a direction, so it shifts the centre without picking up the
// camera's translation again.
SceneRenderer::ScreenBox SceneRenderer::CornersBox(const glm::mat4& model, vec3 half,
                                                   vec3 offset) const {
  // Clip coordinates of the centre and of the three half axes: the corners are the centre
  // plus or minus each axis.
  const glm::mat4 m = viewProj_ * model;
  const vec4 centre = m[3] + viewProj_ * vec4(offset, 0);
  const vec4 axis[3] = {m[0] * half.x, m[1] * half.y, m[2] * half.z};
  ScreenBox box = kNoBox;
  int behind = 0;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose the signs: i = 5 takes plus on the first and third axes and minus
    // on the second.
    vec4 clip = centre + (i & 1 ? axis[0] : -axis[0]) + (i & 2 ? axis[1] : -axis[1]) +
                (i & 4 ? axis[2] : -axis[2]);
    // A corner at or behind the camera has no usable projection; dividing by its w would throw it
    // to the wrong side.
    if (clip.w < 1e-3f) {
      ++behind;
      continue;
    }
    vec2 ndc = vec2(clip) / clip.w;
    box = Merge(box, vec4(ndc, ndc));
  }
  // All behind the camera: not on screen; partly: it may reach anywhere.
  return behind == 8 ? kNoBox : behind > 0 ? kWholeBox : box;
}

SceneRenderer::ScreenBox SceneRenderer::MeshBox(MeshShape shape, const glm::mat4& model) const {
  return CornersBox(model, meshes_[0][int(shape)].halfSize, vec3(0));
}

// The part of the screen a mesh can affect, its shadow included. Planes cast none, as in
// PlanShadows. A light close to level throws shadows too long to bound, so the whole screen is
// taken.
SceneRenderer::ScreenBox SceneRenderer::Footprint(MeshShape shape, const glm::mat4& model,
                                                  bool castShadows) const {
  const ScreenBox box = MeshBox(shape, model);
  if (!castShadows || !castsShadows_ || shape == MeshShape::Plane) return box;
  // The shadow falls along the light onto what lies below, no lower than the floor: all of
  // it is inside the mesh's box carried that far (grown by the blur of the map's filter).
  if (lightDir_.y > -0.05f) return kWholeBox;
  const vec3 half = meshes_[0][int(shape)].halfSize;
  vec3 grown;
  // The pad is in world units and the half size in the model's own, so it is divided by the length
  // of the axis. The lower limit guards against an axis scaled to zero.
  for (int i = 0; i < 3; ++i)
    grown[i] = half[i] + shadowPad_ / std::max(glm::length(vec3(model[i])), 1e-6f);
  const float top = model[3].y + std::abs(model[0].y) * half.x + std::abs(model[1].y) * half.y +
                    std::abs(model[2].y) * half.z;
  // How far along the light the shadow can run: a top at 3 over a floor at 0 with a light
  // direction of y -0.5 gives 6 units.
  const float reach = std::max(0.0f, (top - floorY_) / -lightDir_.y);
  return Merge(Merge(box, CornersBox(model, grown, vec3(0))),
               CornersBox(model, grown, lightDir_ * reach));
}

// Lists everything that may look different from the last Draw: new and altered meshes, the places
// they left, meshes that are gone, and particles. It must run once per Draw, because `drawn_ - 1`
// is what "the last frame" means throughout.
void SceneRenderer::TrackChanges(const SceneFrame& frame, std::vector<Change>& out) {
  ++drawn_;
  lightDir_ = glm::normalize(frame.light.direction);
  // The lowest point of what can receive a shadow: the bottom of each mesh's box in the world.
  floorY_ = 1e30f;
  for (const MeshInstance& m : frame.meshes) {
    const vec3 half = meshes_[0][int(m.shape)].halfSize;
    const float below = std::abs(m.model[0].y) * half.x + std::abs(m.model[1].y) * half.y +
                        std::abs(m.model[2].y) * half.z;
    floorY_ = std::min(floorY_, m.model[3].y - below);
  }
  out.clear();
  for (const MeshInstance& m : frame.meshes) {
    if (m.id == 0) {
      out.push_back({m.model, m.shape, m.castShadows});  // cannot be followed
      continue;
    }
    auto [it, added] = seen_.try_emplace(m.id);
    Seen& s = it->second;
    // An entry already stamped with this frame fails the frame test, so a second mesh with the
    // same id is taken as changed.
    const bool same = !added && s.frame == drawn_ - 1 && s.shape == m.shape &&
                      s.castShadows == m.castShadows && s.texture == m.texture &&
                      s.model == m.model && s.color == m.color && s.uvTransform == m.uvTransform;
    if (!same) {
      out.push_back({m.model, m.shape, m.castShadows});
      // The place the mesh stood has to be drawn again as well, or its old image would remain
      // there.
      if (!added && s.frame == drawn_ - 1) out.push_back({s.model, s.shape, s.castShadows});
      s = {m.shape, m.castShadows, m.texture, m.model, m.color, m.uvTransform, drawn_};
    }
    s.frame = drawn_;
  }
  // The meshes gone since the last frame.
  for (auto it = seen_.begin(); it != seen_.end();) {
    const Seen& s = it->second;
    if (s.frame == drawn_ - 1) out.push_back({s.model, s.shape, s.castShadows});
    // Whatever was not met this frame is forgotten, so a mesh that comes back counts as new. erase
    // returns the following entry, which keeps the walk valid.
    it = s.frame < drawn_ ? seen_.erase(it) : std::next(it);
  }
  // Particles have no names to follow: any change takes those of both frames.
  auto same = [](const Billboard& a, const Billboard& b) {
    return a.position == b.position && a.size == b.size && a.color == b.color;
  };
  if (!std::equal(frame.billboards.begin(), frame.billboards.end(), lastBillboards_.begin(),
                  lastBillboards_.end(), same)) {
    // One box in the world around the particles of both frames.
    vec3 lo(1e30f), hi(-1e30f);
    using List = const std::vector<Billboard>*;
    for (List list : std::array<List, 2>{&frame.billboards, &lastBillboards_})
      for (const Billboard& b : *list) {
        // Half the size is enough although the quad's corners reach further: the billboard
        // fragment shader draws nothing outside the circle within the quad.
        lo = glm::min(lo, b.position - 0.5f * b.size);
        hi = glm::max(hi, b.position + 0.5f * b.size);
      }
    if (lo.x <= hi.x)
      out.push_back({glm::scale(glm::translate(glm::mat4(1), 0.5f * (lo + hi)), hi - lo),
                     MeshShape::Box, false});
  }
  lastBillboards_.assign(frame.billboards.begin(), frame.billboards.end());
}

// Chooses between the screen and the picture, with the multisampled buffers in front of either,
// and sets the viewport to the size chosen. screenTarget_ must be set. If the picture cannot be
// made, the frame goes to the screen at full size.
void SceneRenderer::BindTarget(int width, int height, bool intoPicture) {
  const bool throughPicture = intoPicture || resolutionScale < 1 || screenResolveFailed_;
  picture_.valid = throughPicture && SizePicture(width, height);
  const int w = picture_.valid ? picture_.w : width, h = picture_.valid ? picture_.h : height;
  resolve_ = Resolve::None;
  // A screen that refused a direct resolve leaves the samples nowhere to go without a picture, so
  // such a frame is drawn without them.
  if (samples > 1 && (picture_.valid || !screenResolveFailed_) && SizeMultisample(w, h)) {
    resolve_ = picture_.valid ? Resolve::ToPicture : Resolve::ToScreen;
    glBindFramebuffer(GL_FRAMEBUFFER, multisample_.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, picture_.valid ? picture_.fbo : unsigned(screenTarget_));
  }
  glViewport(0, 0, w, h);
}

// Sends all records of the frame in one go, after the last one is appended. The store at least
// doubles when it grows: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
void SceneRenderer::Upload() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t bytes = upload_.size() * sizeof(float);
  if (bytes > uploadCapacity_) uploadCapacity_ = std::max(bytes, uploadCapacity_ * 2);
  // A fresh store each frame: the last frame's draws may still be reading the old one.
  glBufferData(GL_ARRAY_BUFFER, uploadCapacity_, nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload_.data());
}

// Draws batches whose records are already uploaded. With `lit` false it serves the shadow pass:
// the caller has set the program, textures are ignored and the coarse meshes are used.
void SceneRenderer::DrawBatches(const std::vector<Batch>& batches, bool lit) {
  // Values that match no texture and no program, so the first batch sets both.
  unsigned boundTexture = ~0u;
  int program = -1;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (const Batch& b : batches) {
    const GpuMesh& mesh = meshes_[int(lit ? b.detail : MeshDetail::Coarse)][int(b.shape)];
    if (!lit) {
      if (b.shape == MeshShape::Quad)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
    glBindVertexArray(mesh.vao);
    SetInstanceAttributes(size_t(b.first) * kRecordFloats * sizeof(float));
    if (lit && int(b.texture != 0) != program) {
      program = b.texture != 0;
      glUseProgram(program ? textured_.program : plain_.program);
    }
    if (lit && b.texture && b.texture != boundTexture) {
      // Binds to whichever unit is active, which has to be unit 0; Draw selects it after binding
      // the shadow map to unit 1.
      glBindTexture(GL_TEXTURE_2D, b.texture);
      boundTexture = b.texture;
    }
    // The ground is drawn magnified: plain bilinear, no mip level worked out per pixel.
    if (lit && b.texture) glBindSampler(0, b.shape == MeshShape::Plane ? groundSampler_ : 0);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    ++stats_.drawCalls;
  }
}

// Fits the light's view to what the camera can see shadowed, lists the casters in it and describes
// the result for comparison with the maps. False means nothing would be cast: no caster, or no
// overlap between the meshes and the shadowed part of the view. The plan is then only partly
// filled and must not be drawn.
bool SceneRenderer::PlanShadows(const SceneFrame& frame, ShadowPlan& plan) {
  const LightSetup& light = frame.light;
  vec3 dir = glm::normalize(light.direction);
  // lookAt breaks down when its up vector lies along the view direction, so a nearly vertical
  // light uses Z instead.
  vec3 up = std::abs(dir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
  // Looks from the origin whatever the camera does: light space then depends on the direction
  // alone, and FitShadows can keep its box while the camera moves.
  glm::mat4 lightView = glm::lookAt(vec3(0), dir, up);

  // The part of the camera's view that gets shadows, in light space.
  glm::mat4 invProj = glm::inverse(frame.view.projection);
  glm::mat4 eyeToLight = lightView * glm::inverse(frame.view.view);
  vec3 lo(1e30f), hi(-1e30f);
  float reach = std::min(frame.view.farPlane, frame.view.nearPlane + light.shadowDistance);
  for (int x = -1; x <= 1; x += 2)
    for (int y = -1; y <= 1; y += 2) {
      vec4 n = invProj * vec4(x, y, -1, 1), f = invProj * vec4(x, y, 1, 1);
      vec3 pn = vec3(n) / n.w, pf = vec3(f) / f.w;
      // How far along the line from the near to the far corner the shadows end. With the near
      // plane at 1, the far plane at 101 and a reach of 51 that is (51 - 1) / (101 - 1) = 0.5.
      float t = (reach - -pn.z) / std::max(-pf.z - -pn.z, 1e-4f);
      vec3 pr = pn + (pf - pn) * std::clamp(t, 0.0f, 1.0f);
      for (vec3 p : {pn, pr}) {
        vec3 l = vec3(eyeToLight * vec4(p, 1));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
      }
    }
  // Narrowed to where there is something to cast or receive.
  vec3 clo(1e30f), chi(-1e30f);
  plan.casters.clear();
  auto& spheres = plan.spheres;
  spheres.resize(frame.meshes.size());
  for (size_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshInstance& m = frame.meshes[i];
    vec3 c = vec3(lightView * m.model[3]);
    float r = meshRadius(m.shape) * MaxScale(m.model);
    spheres[i] = {c, r};
    clo = glm::min(clo, c - r);
    chi = glm::max(chi, c + r);
  }
  // Sideways the box is the overlap of the view and the meshes. In depth it follows the meshes
  // alone, because a caster between the light and the view still throws its shadow into it.
  lo = vec3(std::max(lo.x, clo.x), std::max(lo.y, clo.y), clo.z);
  hi = vec3(std::min(hi.x, chi.x), std::min(hi.y, chi.y), chi.z);
  if (lo.x >= hi.x || lo.y >= hi.y) return false;
  FitShadows(lightView, lo, hi);
  // Whole texels, and one spare texel on each side, so that the clamped edge holds no
  // caster to smear outside the map.
  float texel = std::max(hi.x - lo.x, hi.y - lo.y) / float(shadowSize_ - 2);
  plan.texel = texel;
  // Edges on whole texels: with a texel of 0.1 a low edge of 1.23 becomes (12 - 1) x 0.1 = 1.1.
  lo = vec3(glm::floor(vec2(lo) / texel - 1.0f) * texel, lo.z);
  hi = vec3(glm::ceil(vec2(hi) / texel + 1.0f) * texel, hi.z);
  // The light looks down its negative z axis, so the highest z is the nearest and both ends change
  // sign. One unit is added at each end.
  glm::mat4 lightProj = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z - 1, -lo.z + 1);
  plan.lightViewProj = lightProj * lightView;
  plan.lightView = lightView;
  plan.lo = vec2(lo);
  plan.hi = vec2(hi);

  for (int i = 0; i < int(frame.meshes.size()); ++i) {
    auto [c, r] = spheres[i];
    if (!frame.meshes[i].castShadows || frame.meshes[i].shape == MeshShape::Plane) continue;
    // Tests the sides only; the depth range already holds every mesh.
    if (c.x + r < lo.x || c.x - r > hi.x || c.y + r < lo.y || c.y - r > hi.y) continue;
    plan.casters.push_back(i);
  }
  // Sorted by shape so that AppendCasters gets long runs. Being stable, it gives unchanged casters
  // the same order each frame, which the comparison of contents needs.
  std::stable_sort(plan.casters.begin(), plan.casters.end(), [&](int a, int b) {
    return int(frame.meshes[a].shape) < int(frame.meshes[b].shape);
  });
  if (plan.casters.empty()) return false;
  TrackCasters(frame, plan);
  // Writes 16 floats for the light's matrix and 17 for each caster. Colour and texture are left
  // out since they do not affect depth: a recoloured mesh does not cause a new map.
  auto describe = [&](const std::vector<int>& casters, std::vector<float>& out) {
    out.clear();
    const float* lvp = glm::value_ptr(plan.lightViewProj);
    out.insert(out.end(), lvp, lvp + 16);
    for (int i : casters) {
      const MeshInstance& m = frame.meshes[i];
      out.push_back(float(m.shape));
      const float* model = glm::value_ptr(m.model);
      out.insert(out.end(), model, model + 16);
    }
  };
  describe(plan.casters, plan.content);
  describe(plan.settled, plan.settledContent);
  return true;
}

// Keeps the last fitted box while it still holds the wanted one and is at most 1.5 times its area.
// An unchanged box means an unchanged light matrix, without which no stored map could be used
// again.
void SceneRenderer::FitShadows(const glm::mat4& lightView, vec3& lo, vec3& hi) {
  auto area = [](vec3 a, vec3 b) { return (b.x - a.x) * (b.y - a.y); };
  bool holds = haveFit_ && fitView_ == lightView && glm::all(glm::lessThanEqual(fitLo_, lo)) &&
               glm::all(glm::lessThanEqual(hi, fitHi_));
  if (!holds || area(fitLo_, fitHi_) > 1.5f * area(lo, hi)) {
    // A little room around what is wanted now, for casters that move about.
    vec3 room = 0.05f * (hi - lo) + vec3(0.1f);
    // A side 10 units long gets 0.05 x 10 + 0.1 = 0.6 of room at each end: a 10 x 10 box becomes
    // 11.2 x 11.2, about 125 in area. It is refitted when the wanted box outgrows it or shrinks
    // below about 84.
    fitLo_ = lo - room;
    fitHi_ = hi + room;
    fitView_ = lightView;
    haveFit_ = true;
  }
  lo = fitLo_;
  hi = fitHi_;
}

// Splits the casters into those that have stood still for kSettleFrames plans and the rest. Any
// movement, or a plan the caster was absent from, starts the count again. Casters with id 0 cannot
// be followed and count as moving.
void SceneRenderer::TrackCasters(const SceneFrame& frame, ShadowPlan& plan) {
  ++plans_;
  plan.settled.clear();
  plan.moving.clear();
  for (int i : plan.casters) {
    const MeshInstance& m = frame.meshes[i];
    bool settled = false;
    if (m.id != 0) {
      Track& t = tracks_[m.id];
      t.stillFrames = t.seen == plans_ - 1 && t.model == m.model ? t.stillFrames + 1 : 0;
      t.model = m.model;
      t.seen = plans_;
      settled = t.stillFrames >= kSettleFrames;
    }
    (settled ? plan.settled : plan.moving).push_back(i);
  }
  // Now and then drops casters not met in this plan or the one before, so the table does not grow
  // without end.
  if (plans_ % 120 == 0)
    std::erase_if(tracks_, [&](const auto& kv) { return kv.second.seen < plans_ - 1; });
}

// Appends the records and returns their batches, ready to draw once Upload has run. The list
// should come sorted by shape. A caster that lies on several repaired rectangles is appended, and
// counted in the statistics, once for each.
std::vector<SceneRenderer::Batch> SceneRenderer::AppendCasters(const SceneFrame& frame,
                                                               const std::vector<int>& casters) {
  std::vector<Batch> batches;
  for (int i : casters) {
    MeshShape s = frame.meshes[i].shape;
    if (!batches.empty() && batches.back().shape == s)
      ++batches.back().count;
    else
      batches.push_back({s, MeshDetail::Coarse, 0, int(upload_.size() / kRecordFloats), 1});
    AppendRecord(upload_, frame.meshes[i]);
  }
  stats_.shadowCastersDrawn += int(casters.size());
  return batches;
}

// The texels a caster may touch, one spare on each side. With 768 texels across 8 units there are
// 96 to a unit, so a centre 2 units from the low edge with radius 0.5 covers 144 to 240, widened
// to 143 to 241.
glm::ivec4 SceneRenderer::Texels(const SceneFrame& frame, const ShadowPlan& plan, int mesh) const {
  // The caster is drawn coarse: a sphere around every detail of its mesh holds it.
  const MeshInstance& m = frame.meshes[mesh];
  float radius = 0;
  for (const auto& detail : meshes_) radius = std::max(radius, detail[int(m.shape)].radius);
  const vec2 c = vec2(plan.lightView * m.model[3]);
  const float r = radius * MaxScale(m.model);
  const vec2 perMetre = float(shadowSize_) / (plan.hi - plan.lo);
  const glm::ivec2 lo =
      glm::max(glm::ivec2(glm::floor((c - r - plan.lo) * perMetre)) - 1, glm::ivec2(0));
  const glm::ivec2 hi =
      glm::min(glm::ivec2(glm::ceil((c + r - plan.lo) * perMetre)) + 1, glm::ivec2(shadowSize_));
  return {lo, glm::max(hi - lo, glm::ivec2(0))};
}

// Lists what the settled map should hold, sorted by id for the walk in PlanRepair. settledTexels_
// stays in the order of plan.settled, which PlanSettled indexes by. False when two casters share
// an id, since the walk could not pair them.
bool SceneRenderer::WantHeld(const SceneFrame& frame, const ShadowPlan& plan) {
  wantHeld_.clear();
  settledTexels_.clear();
  for (int i : plan.settled) {
    const MeshInstance& m = frame.meshes[i];
    settledTexels_.push_back(Texels(frame, plan, i));
    wantHeld_.push_back({m.id, m.shape, m.model, settledTexels_.back(), i});
  }
  std::sort(wantHeld_.begin(), wantHeld_.end(),
            [](const Held& a, const Held& b) { return a.id < b.id; });
  return std::adjacent_find(wantHeld_.begin(), wantHeld_.end(), [](const Held& a, const Held& b) {
           return a.id == b.id;
         }) == wantHeld_.end();
}

// Compares the settled map as it is with what is wanted. Held ids 2 and 5 against wanted 2 and 7:
// 2 is compared, the texels of 5 are cleared, 7 is drawn. A new caster needs no clearing, as the
// depth test lets it lie over what is there. False when repair would touch too much of the map, or
// when the map was drawn from another light view.
bool SceneRenderer::PlanRepair(const ShadowPlan& plan, std::vector<glm::ivec4>& rects,
                               std::vector<int>& added) const {
  if (heldViewProj_ != plan.lightViewProj) return false;
  // Both lists by id: those only in the map left it, those only wanted are new.
  size_t i = 0, j = 0;
  while (i < held_.size() || j < wantHeld_.size()) {
    const Held* was = i < held_.size() ? &held_[i] : nullptr;
    const Held* now = j < wantHeld_.size() ? &wantHeld_[j] : nullptr;
    if (now && (!was || now->id < was->id)) {
      added.push_back(now->mesh);
      ++j;
    } else if (was && (!now || was->id < now->id)) {
      rects.push_back(was->texels);
      ++i;
    } else {
      if (was->shape != now->shape || was->model != now->model) {
        rects.push_back(was->texels);
        added.push_back(now->mesh);
      }
      ++i, ++j;
    }
  }
  return MergePatches(rects, shadowSize_, shadowSize_) <= kRepairAtMost;
}

// Appends the casters for bringing the settled map up to date. On true, settled[k] holds what to
// draw in rects[k] after clearing it, and `added` the newcomers. On false, rects is empty and
// settled[0] holds every settled caster.
bool SceneRenderer::PlanSettled(const SceneFrame& frame, const ShadowPlan& plan,
                                std::vector<glm::ivec4>& rects,
                                std::vector<std::vector<Batch>>& settled,
                                std::vector<Batch>& added) {
  std::vector<int> newcomers;
  const bool known = WantHeld(frame, plan);
  const bool repair = known && PlanRepair(plan, rects, newcomers);
  if (repair) {
    // Each rectangle: every settled caster on it (by shape, as the plan has them).
    std::vector<int> on;
    for (const glm::ivec4& r : rects) {
      on.clear();
      for (size_t k = 0; k < plan.settled.size(); ++k) {
        const glm::ivec4& t = settledTexels_[k];
        if (t.x < r.x + r.z && r.x < t.x + t.z && t.y < r.y + r.w && r.y < t.y + t.w)
          on.push_back(plan.settled[k]);
      }
      settled.push_back(AppendCasters(frame, on));
    }
    std::stable_sort(newcomers.begin(), newcomers.end(), [&](int a, int b) {
      return int(frame.meshes[a].shape) < int(frame.meshes[b].shape);
    });
    added = AppendCasters(frame, newcomers);
  } else {
    rects.clear();
    settled.push_back(AppendCasters(frame, plan.settled));
  }
  // Comes after PlanRepair, which still needs the old list that this replaces.
  NoteHeld(known, plan);
  return repair;
}

// Called when the map `from` matches the plan and nothing moves: its content is then exactly the
// settled casters, so a copy fills the settled map without drawing one. It does nothing if that
// map is the source or is already up to date.
void SceneRenderer::KeepSettled(const SceneFrame& frame, const ShadowPlan& plan, int from) {
  ShadowMap& settledMap = shadowMaps_[kSettledMap];
  if (from == kSettledMap || settledMap.content == plan.settledContent) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowMaps_[from].fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, settledMap.fbo);
  glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_,
                    GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  settledMap.matrix = shadowMaps_[from].matrix;
  settledMap.content = plan.settledContent;
  NoteHeld(WantHeld(frame, plan), plan);
}

void SceneRenderer::NoteHeld(bool known, const ShadowPlan& plan) {
  // Two casters of one id cannot be told apart: the next change draws the map whole.
  if (known)
    held_.swap(wantHeld_);
  else
    held_.clear();
  // A zero matrix equals no light's matrix, so PlanRepair turns down the next repair.
  heldViewProj_ = known ? plan.lightViewProj : glm::mat4(0);
}

// Draws this frame's map in two layers: settled casters come from a map kept between frames, and
// moving ones are drawn on top of a copy of it. While most of a scene stands still, only the
// movers cost anything. The records are all appended before the upload, and GL drawing starts
// after it.
void SceneRenderer::DrawShadows(const SceneFrame& frame, const ShadowPlan& plan, ShadowMap& map) {
  ShadowMap& settledMap = shadowMaps_[kSettledMap];
  const bool fromSettled = !plan.settled.empty();
  const bool redrawSettled = fromSettled && settledMap.content != plan.settledContent;
  std::vector<glm::ivec4> rects;
  std::vector<std::vector<Batch>> settled;
  std::vector<Batch> added;
  const bool whole = redrawSettled && !PlanSettled(frame, plan, rects, settled, added);
  // Without settled casters the map is cleared instead of copied, so every caster has to be drawn.
  std::vector<Batch> rest = AppendCasters(frame, fromSettled ? plan.moving : plan.casters);
  stats_.shadowMapRedrawn = true;
  Upload();

  glViewport(0, 0, shadowSize_, shadowSize_);
  glDepthMask(GL_TRUE);
  if (redrawSettled) {
    glBindFramebuffer(GL_FRAMEBUFFER, settledMap.fbo);
    // Cleared to the far plane (nothing casts there), whole or where casters left.
    if (whole) {
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawCasters(settled[0], plan.lightViewProj);
    } else {
      glEnable(GL_SCISSOR_TEST);
      for (size_t k = 0; k < rects.size(); ++k) {
        glScissor(rects[k].x, rects[k].y, rects[k].z, rects[k].w);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(settled[k], plan.lightViewProj);
      }
      glDisable(GL_SCISSOR_TEST);
      // Drawn with the scissor off, since newcomers may stand outside the cleared rectangles. One
      // that also lies in a rectangle is drawn twice with the same depth, which changes nothing.
      DrawCasters(added, plan.lightViewProj);
    }
    settledMap.matrix = MapMatrix(plan.lightViewProj);
    settledMap.content = plan.settledContent;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  if (fromSettled) {
    // Binding GL_FRAMEBUFFER above set both the read and the draw side; only the read side is now
    // turned to the settled map.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, settledMap.fbo);
    glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  DrawCasters(rest, plan.lightViewProj);
  // Matrix and content are recorded together with the drawing: later frames look a map up by its
  // content and read it through its matrix.
  map.matrix = MapMatrix(plan.lightViewProj);
  map.content = plan.content;
}

// Sets the state the shadow pass needs and draws into whichever depth map is bound, within the
// scissor if one is on. Whether faces are culled at all is switched per shape in DrawBatches.
void SceneRenderer::DrawCasters(const std::vector<Batch>& batches, const glm::mat4& lightViewProj) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Only the faces turned away from the light go into the map (the light view is not
  // mirrored like the camera's, so "back" here is the light's front): lit surfaces then
  // compare against the far side of their own object and show no acne. A quad has one
  // side, so it is drawn without culling.
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  DrawBatches(batches, false);
  glBindVertexArray(0);
}

// Draws all particles in one instanced call, after the meshes of the pass. They are hidden by
// nearer opaque meshes but write no depth and are not sorted, so overlapping ones blend in the
// frame's order.
void SceneRenderer::DrawBillboards(const SceneFrame& frame) {
  if (frame.billboards.empty()) return;
  glm::mat4 viewProj = frame.view.projection * frame.view.view;
  glm::mat4 invView = glm::inverse(frame.view.view);
  // The first two columns of the inverse view are the camera's right and up axes in world space.
  vec3 right = vec3(invView[0]), up = vec3(invView[1]);
  glUseProgram(billboardProgram_);
  glUniformMatrix4fv(glGetUniformLocation(billboardProgram_, "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(viewProj));
  glUniform3fv(glGetUniformLocation(billboardProgram_, "uRight"), 1, glm::value_ptr(right));
  glUniform3fv(glGetUniformLocation(billboardProgram_, "uUp"), 1, glm::value_ptr(up));
  glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer_);
  // Replaces the whole store. The attribute pointers set in Init refer to the buffer's name, so
  // they remain good.
  glBufferData(GL_ARRAY_BUFFER, frame.billboards.size() * sizeof(Billboard),
               frame.billboards.data(), GL_STREAM_DRAW);
  glBindVertexArray(billboardVao_);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(frame.billboards.size()));
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace mp::render
