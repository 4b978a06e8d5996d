// The matrix stacks of the web build's GL layer: each transform is the matrix that GL's
// definition gives for glRotatef, glTranslatef, glScalef or glOrtho, computed in float and
// multiplied onto the top of the current stack, as desktop GL does. The stacks live in the
// layer's state record (layer_state.h).
#include "matrix_stacks.h"

#include <cmath>
#include <cstddef>

#include "layer_platform.h"
#include "layer_state.h"

namespace {

const double degreesToRadians = 3.14159265358979323846 / 180.0;

MatrixStack &stackNamed(GLenum name)
{
    if (name == GL_PROJECTION)
        return webLayer.projection;
    if (name == GL_TEXTURE)
        return webLayer.texture;
    return webLayer.modelView;
}

MatrixStack &currentStack()
{
    return stackNamed(webLayer.matrixMode);
}

Matrix &topOf(MatrixStack &stack)
{
    return stack.matrices[stack.top];
}

// A matrix given row by row, as GL's reference pages write them.
Matrix fromRows(GLfloat r00, GLfloat r01, GLfloat r02, GLfloat r03, GLfloat r10, GLfloat r11, GLfloat r12, GLfloat r13,
                GLfloat r20, GLfloat r21, GLfloat r22, GLfloat r23)
{
    return Matrix{{r00, r10, r20, 0, r01, r11, r21, 0, r02, r12, r22, 0, r03, r13, r23, 1}};
}

// The top becomes top × by: the new transform applies to a vertex first.
void multiplyTop(const Matrix &by)
{
    Matrix &top = topOf(currentStack());
    const Matrix before = top;
    for (std::size_t column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < 4; ++row) {
            top.m[column * 4 + row] = before.m[row] * by.m[column * 4] + before.m[4 + row] * by.m[column * 4 + 1] +
                                      before.m[8 + row] * by.m[column * 4 + 2] +
                                      before.m[12 + row] * by.m[column * 4 + 3];
        }
    }
}

}  // namespace

extern "C" {

// A value that names no stack leaves the current one, as GL refuses it (GL_INVALID_ENUM).
void exemploWebMatrixMode(GLenum mode)
{
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE)
        webLayer.matrixMode = mode;
}

void exemploWebLoadIdentity(void)
{
    topOf(currentStack()) = identityMatrix;
}

// A push onto a full stack and a pop of its last matrix change nothing, as in GL, and are said.
void exemploWebPushMatrix(void)
{
    MatrixStack &stack = currentStack();
    if (stack.top + 1 >= matrixStackDepth) {
        recordLayerError(LayerError::stackOverflow);
        return;
    }
    stack.matrices[stack.top + 1] = topOf(stack);
    ++stack.top;
}

void exemploWebPopMatrix(void)
{
    MatrixStack &stack = currentStack();
    if (stack.top == 0) {
        recordLayerError(LayerError::stackUnderflow);
        return;
    }
    --stack.top;
}

// About an axis of no length there is no rotation: the matrix stays, as Mesa leaves it.
// glRotatef's own parameters, which the program's calls reach unchanged.
void exemploWebRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)  // NOLINT(bugprone-easily-swappable-parameters)
{
    const GLfloat length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0f))
        return;
    x /= length;
    y /= length;
    z /= length;
    // The sine and cosine in double, rounded to float.
    const double radians = angle * degreesToRadians;
    const auto s = static_cast<GLfloat>(layerSine(radians));
    const auto c = static_cast<GLfloat>(layerCosine(radians));
    const GLfloat k = 1.0f - c;
    multiplyTop(fromRows(x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0,  //
                         y * x * k + z * s, y * y * k + c, y * z * k - x * s, 0,  //
                         x * z * k - y * s, y * z * k + x * s, z * z * k + c, 0));
}

void exemploWebTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyTop(fromRows(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z));
}

void exemploWebScalef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyTop(fromRows(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0));
}

// A box of no width, height or depth is refused and the matrix stays, as in GL (which
// reports GL_INVALID_VALUE).
void exemploWebOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal)
{
    if (left == right || bottom == top || nearVal == farVal)
        return;
    const GLfloat l = static_cast<GLfloat>(left), r = static_cast<GLfloat>(right);
    const GLfloat b = static_cast<GLfloat>(bottom), t = static_cast<GLfloat>(top);
    const GLfloat n = static_cast<GLfloat>(nearVal), f = static_cast<GLfloat>(farVal);
    multiplyTop(fromRows(2.0f / (r - l), 0, 0, -(r + l) / (r - l),  //
                         0, 2.0f / (t - b), 0, -(t + b) / (t - b),  //
                         0, 0, -2.0f / (f - n), -(f + n) / (f - n)));
}

}  // extern "C"

const GLfloat *exemploWebTopMatrix(GLenum stack)
{
    return topOf(stackNamed(stack)).m;
}

// Model-view first, then projection, as GL takes a vertex through them.
void exemploWebClipPosition(GLfloat x, GLfloat y, GLfloat z, GLfloat clip[4])
{
    const GLfloat *m = topOf(webLayer.modelView).m;
    const GLfloat *p = topOf(webLayer.projection).m;
    GLfloat eye[4];
    for (int row = 0; row < 4; ++row)
        eye[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    for (int row = 0; row < 4; ++row)
        clip[row] = p[row] * eye[0] + p[4 + row] * eye[1] + p[8 + row] * eye[2] + p[12 + row] * eye[3];
}
