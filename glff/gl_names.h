// Included before every source of a build that draws through the fixed-function
// layer (the compiler's -include): the show keeps calling the legacy gl* names,
// and these lines send each one to the layer's entry of the same signature.
#pragma once
#include <GL/gl.h>

#include "glff/glff.h"

#define glEnable glffEnable
#define glDisable glffDisable
#define glIsEnabled glffIsEnabled
#define glGetError glffGetError
#define glBegin glffBegin
#define glEnd glffEnd
#define glVertex2f glffVertex2f
#define glVertex3f glffVertex3f
#define glVertex2i glffVertex2i
#define glColor3f glffColor3f
#define glColor4f glffColor4f
#define glNormal3f glffNormal3f
#define glTexCoord2f glffTexCoord2f
#define glMatrixMode glffMatrixMode
#define glLoadIdentity glffLoadIdentity
#define glLoadMatrixf glffLoadMatrixf
#define glFrustum glffFrustum
#define glPushMatrix glffPushMatrix
#define glPopMatrix glffPopMatrix
#define glOrtho glffOrtho
#define glPushAttrib glffPushAttrib
#define glPopAttrib glffPopAttrib
#define glLightfv glffLightfv
#define glLightf glffLightf
#define glLightModeli glffLightModeli
#define glMaterialfv glffMaterialfv
#define glMaterialf glffMaterialf
#define glFogf glffFogf
#define glFogi glffFogi
#define glFogfv glffFogfv
#define glShadeModel glffShadeModel
#define glGenTextures glffGenTextures
#define glDeleteTextures glffDeleteTextures
#define glBindTexture glffBindTexture
#define glTexParameteri glffTexParameteri
#define glTexParameterf glffTexParameterf
#define glTexParameterfv glffTexParameterfv
#define glTexEnvi glffTexEnvi
#define glTexEnvfv glffTexEnvfv
#define glTexImage2D glffTexImage2D
#define glGetTexLevelParameteriv glffGetTexLevelParameteriv
#define glGetTexImage glffGetTexImage
#define glPixelStorei glffPixelStorei
#define glInterleavedArrays glffInterleavedArrays
#define glDrawArrays glffDrawArrays
#define glBlendFunc glffBlendFunc
#define glDepthFunc glffDepthFunc
#define glCullFace glffCullFace
#define glClear glffClear
#define glClearColor glffClearColor
#define glViewport glffViewport
#define glReadPixels glffReadPixels
#define glFinish glffFinish
